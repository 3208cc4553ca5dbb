/*
 * Holds the home screen's sentences as compile-time constants, one object per text for the whole
 * program. A Tr4 lists its translations by position, in the order English, Russian, Chinese,
 * Arabic; two swapped entries still compile and show the wrong language. A text with a number in
 * it is a Plural4, which carries the word forms of each language and a %1 for the count. Names
 * that are references point into the shared texts, so their wording is changed there and not here.
 */
#pragma once

// Texts of the home screen, in the four languages.

#include "settings/plural_texts.h"
#include "settings/shared_texts.h"

namespace tavin::home_texts {

inline constexpr Tr4 connecting{"Connecting...", "Подключение...", "正在连接...", "جارٍ الاتصال..."};
// A reference and not a copy, so the home screen and the other users of the shared text show the
// same word.
inline constexpr const Tr4 &connected = shared_texts::connected;
inline constexpr const Tr4 &disconnected = shared_texts::disconnected;
inline constexpr Tr4 disconnecting{"Disconnecting...", "Отключение...", "正在断开...", "جارٍ قطع الاتصال..."};
inline constexpr Tr4 restoringNetwork{"Restoring network settings...", "Восстановление сетевых настроек...",
                                      "正在恢复网络设置...", "جارٍ استعادة إعدادات الشبكة..."};
inline constexpr Tr4 locationsLoading{"Locations are loading.", "Локации загружаются.", "服务器正在加载。",
                                      "جارٍ تحميل الخوادم."};
// The name "Tavin 5G" stays in Latin letters in all four languages, so the Arabic line mixes both
// writing directions.
inline constexpr Tr4 trafficEnded{"Tavin 5G traffic ended. Buy a package or enable auto top-up.",
                                  "Трафик Tavin 5G закончился. Купите пакет или включите автопополнение.",
                                  "Tavin 5G 流量已用完。请购买流量包或开启自动充值。",
                                  "انتهت باقة Tavin 5G. اشترِ باقة أو فعّل التعبئة التلقائية."};
inline constexpr Tr4 networkUnavailable{"Network is unavailable. Check your connection and try again.",
                                        "Сеть недоступна. Проверьте подключение и попробуйте снова.",
                                        "网络不可用。请检查网络连接后重试。",
                                        "الشبكة غير متاحة. تحقّق من اتصالك وحاول مرة أخرى."};
inline constexpr Tr4 anotherVpnBlocking{"Another VPN app is blocking the connection.",
                                        "Другое VPN-приложение блокирует подключение.", "另一个 VPN 应用正在阻止连接。",
                                        "تطبيق VPN آخر يمنع الاتصال."};
// Names no cause, unlike the two texts above, which tell the user what to look at.
inline constexpr Tr4 couldNotConnect{"Could not connect. Try again.", "Не удалось подключиться. Попробуйте снова.",
                                     "无法连接。请重试。", "تعذّر الاتصال. حاول مرة أخرى."};
inline constexpr const Tr4 &chooseSubscription = shared_texts::chooseSubscriptionPlan;
// A heading without a closing full stop, in all four languages; connectionUnstable and
// conflictTitle keep to the same form.
inline constexpr Tr4 couldNotRestore{"Could not restore the connection", "Не удалось восстановить подключение",
                                     "无法恢复连接", "تعذّرت استعادة الاتصال"};
// Whole seconds.
inline constexpr Plural4 restoringIn{{"Restoring VPN in %1 sec.", "Restoring VPN in %1 sec."},
                                     {"Восстановление VPN через %1 секунду.", "Восстановление VPN через %1 секунды.",
                                      "Восстановление VPN через %1 секунд."},
                                     "%1 秒后恢复 VPN。",
                                     {"استعادة VPN خلال %1 ثانية.", "استعادة VPN خلال ثانية واحدة.",
                                      "استعادة VPN خلال ثانيتين.", "استعادة VPN خلال %1 ثوانٍ.",
                                      "استعادة VPN خلال %1 ثانية.", "استعادة VPN خلال %1 ثانية."}};
// Speaks of getting internet access back, while connectionDropped below speaks of getting the
// protection back. The two promise different things and can't stand in for each other.
inline constexpr Tr4 crashNotice{"VPN connection stopped unexpectedly. Restoring internet access...",
                                 "VPN-подключение неожиданно прервалось. Восстанавливаем доступ к интернету...",
                                 "VPN 连接意外中断。正在恢复网络访问...",
                                 "توقّف اتصال VPN بشكل غير متوقع. جارٍ استعادة الوصول إلى الإنترنت..."};
inline constexpr Tr4 connectionDropped{
    "Connection dropped. Tavin is restoring protection.", "Соединение прервалось. Tavin восстанавливает защиту.",
    "连接已中断。Tavin 正在恢复保护。", "انقطع الاتصال. يعمل Tavin على استعادة الحماية."};
inline constexpr Tr4 connectionUnstable{"Connection is unstable", "Соединение нестабильно", "连接不稳定",
                                        "الاتصال غير مستقر"};
// The labels differ much in length, from two letters in English to seven in Russian, so a button
// has to take its width from the text.
inline constexpr Tr4 ok{"OK", "Понятно", "好的", "حسنًا"};
// Asks the user to connect again, so it fits a repair that does not reconnect by itself.
// repairFailed is its counterpart and sends the user to the other VPN.
inline constexpr Tr4 networkRestored{"Network settings restored. Try connecting again.",
                                     "Сетевые настройки восстановлены. Попробуйте подключиться снова.",
                                     "网络设置已恢复。请重新连接。",
                                     "تمت استعادة إعدادات الشبكة. حاول الاتصال مرة أخرى."};
inline constexpr Tr4 repairFailed{
    "Could not restore settings automatically. Close the other VPN and try again.",
    "Не удалось автоматически восстановить настройки. Закройте другой VPN и попробуйте снова.",
    "无法自动恢复设置。请关闭其他 VPN 后重试。",
    "تعذّرت استعادة الإعدادات تلقائيًا. أغلق تطبيق VPN الآخر وحاول مرة أخرى."};
// Title, advice and hint belong to one message: this line says what to do, conflictClose how to go
// on, and conflictRestoreHint when the Restore button helps.
inline constexpr Tr4 conflictTitle{"Turn off another VPN", "Отключите другой VPN", "请关闭其他 VPN",
                                   "أوقف تشغيل VPN الآخر"};
inline constexpr Tr4 conflictClose{"Close the other VPN app and try again.",
                                   "Закройте другое VPN-приложение и попробуйте снова.", "请关闭其他 VPN 应用后重试。",
                                   "أغلق تطبيق VPN الآخر وحاول مرة أخرى."};
// Quotes the label of `restore` below in every language (Restore, «Восстановить», “恢复”, استعادة),
// so a change to that label has to be repeated here. The split literals are joined as they stand,
// which is why the first half ends in a space.
inline constexpr Tr4 conflictRestoreHint{
    "If the details below mention DNS, routes, or other Tavin leftovers, press Restore and Tavin will clean them "
    "automatically.",
    "Если в подробностях ниже упоминаются DNS, маршруты или другие остатки Tavin, нажмите «Восстановить», и Tavin "
    "очистит их автоматически.",
    "如果下面的详情提到 DNS、路由或其他 Tavin 残留，请按“恢复”，Tavin 会自动清理。",
    "إذا ذكرت التفاصيل أدناه DNS أو المسارات أو بقايا Tavin أخرى، فاضغط استعادة وسيُنظّفها Tavin تلقائيًا."};
inline constexpr Tr4 restore{"Restore", "Восстановить", "恢复", "استعادة"};

} // namespace tavin::home_texts
