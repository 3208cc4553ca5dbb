/*
 * Defines the wording as compile-time constants without logic, so the language is picked only
 * where a text is shown. Each Tr4 carries one string per language, and a Plural4 carries the word
 * forms that each language needs for a counted noun. Where a string contains %1, the code that
 * shows it fills in a number, a rule or an app name. Some names are references into shared_texts,
 * which keeps one wording for common buttons and messages. RoutingTexts hands part of these
 * constants to QML; the others have no property there.
 */
#pragma once

// Texts of the routing panel, the Exceptions sheet and the app selection
// screen, in the four languages.

#include "settings/plural_texts.h"
#include "settings/shared_texts.h"

namespace tavin::routing_texts {

// The strings go by position: English, Russian, Chinese, Arabic. Swapping two still compiles and
// shows a text in the wrong language, so a new entry has to keep this order. With "inline", all
// sources that include the header share one object instead of each keeping a copy.
inline constexpr Tr4 panelTitle{"Apps and websites", "Приложения и сайты", "应用和网站", "التطبيقات والمواقع"};
inline constexpr Tr4 panelSubtitle{"Choose services and routing exceptions",
                                   "Выберите сервисы и исключения маршрутизации", "选择服务和路由例外",
                                   "اختر الخدمات واستثناءات التوجيه"};
inline constexpr Tr4 openDirectly{"Open directly", "Открывать напрямую", "直接打开", "فتح مباشرة"};
inline constexpr Tr4 configure{"Configure", "Настроить", "配置", "إعداد"};
inline constexpr Tr4 afterDisconnecting{"Changes are available after disconnecting",
                                        "Изменения доступны после отключения", "断开连接后才能更改",
                                        "التغييرات متاحة بعد قطع الاتصال"};
// Made to stand before a value, so the English, Russian and Arabic strings end in a space that
// must stay. The Chinese one ends in a full-width colon, which brings its own spacing.
inline constexpr Tr4 directPrefix{"Direct: ", "Напрямую: ", "直连：", "مباشر: "};
inline constexpr Tr4 regionHint{"Choose a region so local services open faster.",
                                "Выберите регион, чтобы местные сервисы открывались быстрее.",
                                "选择一个地区，让本地服务打开得更快。", "اختر منطقة لتفتح الخدمات المحلية بسرعة أكبر."};
// A reference, not a copy: rewording shared_texts::russia changes this text too. Give it a Tr4 of
// its own if the routing panel ever needs a different wording.
inline constexpr const Tr4 &regionRussia = shared_texts::russia;
inline constexpr Tr4 regionIr{"Region IR", "Регион IR", "IR 地区", "منطقة IR"};
inline constexpr Tr4 regionCn{"Region CN", "Регион CN", "CN 地区", "منطقة CN"};
inline constexpr Tr4 quickServices{"Quick services", "Быстрые сервисы", "常用服务", "خدمات سريعة"};
inline constexpr Tr4 quickServicesNote{
    "On iPhone this replaces app selection: Tavin routes popular services by domains and network ranges.",
    "На iPhone это заменяет выбор приложений: Tavin направляет популярные сервисы по доменам и диапазонам сетей.",
    "在 iPhone 上，这将代替应用选择：Tavin 按域名和网段为常用服务分流。",
    "على iPhone يحلّ هذا محلّ اختيار التطبيقات: يوجّه Tavin الخدمات الشائعة حسب النطاقات ونطاقات الشبكة."};
inline constexpr Tr4 aiTools{"AI tools", "ИИ-сервисы", "AI 工具", "أدوات الذكاء الاصطناعي"};
inline constexpr Tr4 banks{"Banks", "Банки", "银行", "البنوك"};
inline constexpr Tr4 yandex{"Yandex", "Яндекс", "Yandex", "Yandex"};
inline constexpr Tr4 telegramDescription{"Messenger and bot links", "Мессенджер и ссылки на ботов",
                                         "即时通讯和机器人链接", "المراسلة وروابط الروبوتات"};
inline constexpr Tr4 instagramDescription{"Feed, media, and CDN", "Лента, медиа и CDN", "动态、媒体和 CDN",
                                          "الخلاصة والوسائط وشبكة CDN"};
inline constexpr Tr4 aiDescription{"ChatGPT, Claude, Gemini", "ChatGPT, Claude, Gemini", "ChatGPT、Claude、Gemini",
                                   "ChatGPT وClaude وGemini"};
inline constexpr Tr4 banksDescription{"Open banking directly", "Банки открываются напрямую", "直连打开银行服务",
                                      "فتح الخدمات المصرفية مباشرة"};
inline constexpr Tr4 yandexDescription{"Search, maps, cloud", "Поиск, карты, облако", "搜索、地图、云盘",
                                       "البحث والخرائط والسحابة"};
inline constexpr Tr4 exceptionsTitle{"Exceptions", "Исключения", "例外", "الاستثناءات"};
inline constexpr Tr4 exceptionsLine{
    "Choose services, websites, or regions that should use the regular connection.",
    "Выберите сервисы, сайты или регионы, которые должны работать через обычное подключение.",
    "选择应使用普通连接的服务、网站或地区。", "اختر الخدمات أو المواقع أو المناطق التي يجب أن تستخدم الاتصال العادي."};
inline constexpr Tr4 domains{"Domains", "Домены", "域名", "النطاقات"};
// Needs no translation, yet holds four equal strings so that callers can treat it like any other
// Tr4. In CIDR notation a longer prefix means fewer addresses: /1 is half of the IPv4 space,
// 2147483648 addresses, and /2 is a quarter. That is why the next text asks for /2 or longer.
inline constexpr Tr4 ipCidr{"IP / CIDR", "IP / CIDR", "IP / CIDR", "IP / CIDR"};
// %1 the rule as typed (isolated).
inline constexpr Tr4 ipRuleTooWide{"%1 covers half of all addresses or more. Use a prefix of /2 or longer.",
                                   "%1 охватывает половину всех адресов или больше. Укажите префикс /2 или длиннее.",
                                   "%1 覆盖了一半或更多的地址。请使用 /2 或更长的前缀。",
                                   "يغطي %1 نصف العناوين كلها أو أكثر. استخدم بادئة بطول 2 أو أكثر."};
inline constexpr const Tr4 &cancel = shared_texts::cancel;
inline constexpr Tr4 save{"Save", "Сохранить", "保存", "حفظ"};
inline constexpr Tr4 localProtected{"Local services are protected", "Местные сервисы защищены", "本地服务已受保护",
                                    "الخدمات المحلية محمية"};
// The number of domains and of IP rules; English keeps one wording for every number.
inline constexpr Plural4 domainCount{{"%1 domains", "%1 domains"},
                                     {"%1 домен", "%1 домена", "%1 доменов"},
                                     "%1 个域名",
                                     {"%1 نطاق", "%1 نطاق", "%1 نطاقان", "%1 نطاقات", "%1 نطاقًا", "%1 نطاق"}};
// Order counts within each list: the Russian forms are those for 1, 2 and 5, the Arabic ones those
// for 0, 1, 2, 3, 11 and 100. So 2 rules read "2 IP-правила" and 5 read "5 IP-правил". Chinese
// nouns do not change with the number, so one string is enough there. Arabic repeats some strings
// because the position, not the text, tells which numbers a form is for. domainCount has the same
// layout.
inline constexpr Plural4 ipRuleCount{
    {"%1 IP rules", "%1 IP rules"},
    {"%1 IP-правило", "%1 IP-правила", "%1 IP-правил"},
    "%1 条 IP 规则",
    {"%1 قاعدة IP", "%1 قاعدة IP", "%1 قاعدتا IP", "%1 قواعد IP", "%1 قاعدة IP", "%1 قاعدة IP"}};
inline constexpr const Tr4 &saveFailed = shared_texts::saveSettingsFailed;

inline constexpr Tr4 vpnByApp{"VPN by app", "VPN по приложениям", "按应用使用 VPN", "VPN حسب التطبيق"};
inline constexpr Tr4 perAppRouting{"Per-app routing", "Маршрутизация по приложениям", "按应用分流",
                                   "التوجيه حسب التطبيق"};
// Promises that turning the mode off keeps the chosen apps, so code that switches the mode must
// not clear the saved list. perAppSummaryOff makes the same promise in fewer words.
inline constexpr Tr4 perAppOff{"Off. Selected apps stay saved and can be enabled later.",
                               "Выключено. Выбранные приложения сохранены, режим можно включить позже.",
                               "已关闭。所选应用会保留，之后可以再开启。",
                               "متوقف. تبقى التطبيقات المحددة محفوظة ويمكن تفعيلها لاحقًا."};
inline constexpr Tr4 perAppOn{"App rules will be applied on the next VPN connection.",
                              "Правила для приложений применятся при следующем подключении VPN.",
                              "应用规则将在下次连接 VPN 时生效。", "ستُطبَّق قواعد التطبيقات عند اتصال VPN التالي."};
// This and onlySelected name the two opposite meanings a list of picked apps can have. With three
// apps picked, here those three stay outside the VPN; under onlySelected those three alone go
// through it.
inline constexpr Tr4 everythingExceptSelected{"Everything except selected", "Всё, кроме выбранных", "除所选外全部",
                                              "الكل باستثناء المحدد"};
inline constexpr Tr4 onlySelected{"Only selected", "Только выбранные", "仅所选", "المحدد فقط"};
inline constexpr Tr4 chooseApps{"Choose apps", "Выбрать приложения", "选择应用", "اختيار التطبيقات"};
// The number of applications; English and Russian (a shortened word) keep one wording for every number.
inline constexpr Plural4 appsThroughVpn{{"%1 apps through VPN", "%1 apps through VPN"},
                                        {"%1 прилож. через VPN", "%1 прилож. через VPN", "%1 прилож. через VPN"},
                                        "%1 个应用走 VPN",
                                        {"%1 تطبيق عبر VPN", "%1 تطبيق عبر VPN", "%1 تطبيقان عبر VPN",
                                         "%1 تطبيقات عبر VPN", "%1 تطبيقًا عبر VPN", "%1 تطبيق عبر VPN"}};
// Counterpart of appsThroughVpn for the mode where picked apps leave the VPN: with 4 picked it
// reads "4 apps outside VPN". Mixing the two up would tell the user the reverse of what the rules
// do.
inline constexpr Plural4 appsOutsideVpn{{"%1 apps outside VPN", "%1 apps outside VPN"},
                                        {"%1 прилож. вне VPN", "%1 прилож. вне VPN", "%1 прилож. вне VPN"},
                                        "%1 个应用不走 VPN",
                                        {"%1 تطبيق خارج VPN", "%1 تطبيق خارج VPN", "%1 تطبيقان خارج VPN",
                                         "%1 تطبيقات خارج VPN", "%1 تطبيقًا خارج VPN", "%1 تطبيق خارج VPN"}};
inline constexpr Tr4 modeOnlySelected{"Mode: only selected", "Режим: только выбранные", "模式：仅所选",
                                      "الوضع: المحدد فقط"};
inline constexpr Tr4 modeEverythingExcept{"Mode: everything except selected", "Режим: всё, кроме выбранных",
                                          "模式：除所选外全部", "الوضع: الكل باستثناء المحدد"};
inline constexpr Tr4 perAppSummaryOff{"Off. Saved app list is kept.", "Выключено. Список приложений сохранён.",
                                      "已关闭。已保存的应用列表会保留。", "متوقف. قائمة التطبيقات المحفوظة باقية."};
// Says the reverse of hintEverythingExcept, because adding an app means "use the VPN" in one mode
// and "skip it" in the other. Each hint has to appear with its own mode.
inline constexpr Tr4 hintOnlySelected{"Add apps that should work through VPN.",
                                      "Добавьте приложения, которые должны работать через VPN.",
                                      "添加应通过 VPN 工作的应用。", "أضف التطبيقات التي يجب أن تعمل عبر VPN."};
inline constexpr Tr4 hintEverythingExcept{"Add apps that should use the regular connection.",
                                          "Добавьте приложения, которые должны работать через обычное подключение.",
                                          "添加应使用普通连接的应用。",
                                          "أضف التطبيقات التي يجب أن تستخدم الاتصال العادي."};
inline constexpr Tr4 disconnectToChangeApps{"Disconnect to change app rules.",
                                            "Отключитесь, чтобы изменить правила приложений.",
                                            "请先断开连接再更改应用规则。", "اقطع الاتصال لتغيير قواعد التطبيقات."};
// A plain char array, so it offers no choice of language. The compiler joins the two adjacent
// literals; the space that ends the first one keeps "не будет" and "применён" apart.
inline constexpr char helperNeeded[] =
    "VPN по приложениям на Linux требует VPN helper с доступом к cgroup и сетевым правилам. Без этого режим не будет "
    "применён.";
// For a load that failed, whereas noAppsFound is for finding no apps to offer. Keep the two apart,
// since only this one sends the user to the system permissions.
inline constexpr Tr4 appListFailed{"Could not load the app list. Check system permissions.",
                                   "Не удалось загрузить список приложений. Проверьте системные разрешения.",
                                   "无法加载应用列表。请检查系统权限。",
                                   "تعذّر تحميل قائمة التطبيقات. تحقّق من أذونات النظام."};
inline constexpr Tr4 noAppsFound{"Could not find installed apps to choose from.",
                                 "Не удалось найти установленные приложения для выбора.",
                                 "未找到可供选择的已安装应用。", "تعذّر العثور على تطبيقات مثبّتة للاختيار منها."};
inline constexpr Tr4 invalidAppId{"The list contains an app with an invalid system identifier.",
                                  "В списке есть приложение с недопустимым системным идентификатором.",
                                  "列表中有应用的系统标识符无效。", "تحتوي القائمة على تطبيق بمعرّف نظام غير صالح."};

inline constexpr Tr4 titleBypassSelected{"Apps on regular connection", "Приложения через обычное подключение",
                                         "使用普通连接的应用", "تطبيقات على الاتصال العادي"};
inline constexpr Tr4 titleVpnOnlySelected{"Apps through VPN", "Приложения через VPN", "走 VPN 的应用",
                                          "تطبيقات عبر VPN"};
// The number of selected applications, in digits in every form.
inline constexpr Plural4 selectedCount{
    {"%1 selected", "%1 selected"},
    {"Выбрано %1 приложение", "Выбрано %1 приложения", "Выбрано %1 приложений"},
    "已选 %1 个",
    {"%1 تطبيق محدد", "%1 تطبيق محدد", "%1 تطبيقان محددان", "%1 تطبيقات محددة", "%1 تطبيقًا محددًا", "%1 تطبيق محدد"}};
inline constexpr Tr4 searchApps{"Search apps", "Поиск приложений", "搜索应用", "البحث عن التطبيقات"};
inline constexpr Tr4 loadMore{"Load more", "Загрузить ещё", "加载更多", "تحميل المزيد"};
inline constexpr Tr4 nothingFound{"Nothing found", "Ничего не найдено", "未找到任何内容", "لم يُعثر على شيء"};
inline constexpr Tr4 reset{"Reset", "Сбросить", "重置", "إعادة تعيين"};
// This reference and the ones to refresh and close follow shared_texts, so rewording an entry
// there changes the label wherever else that entry is used.
inline constexpr const Tr4 &apply = shared_texts::apply;
inline constexpr const Tr4 &refresh = shared_texts::refresh;
// A selected app's remove button as assistive tools name it: %1 is the app's name.
inline constexpr Tr4 removeNamedApp{"Remove %1", "Удалить %1", "移除 %1", "إزالة %1"};
inline constexpr const Tr4 &close = shared_texts::close;

} // namespace tavin::routing_texts
