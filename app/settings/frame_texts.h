/*
 * Gathers the phrases of the tray menu, the settings screen and the start-up notice about
 * unreadable settings in one namespace. Phrases worded here are constants of their own; those
 * shared with other areas are references to the shared objects, so a change there shows here too.
 * A phrase called with the localisations gives the text in their language. Texts with %1 need a
 * value filled in, while prefixes need one put after them. Being inline, each constant is one
 * object however many source files include it.
 */
#pragma once

// Texts of the frame: the tray menu and the settings screen. Rows another
// area shows too are the shared ones (settings/shared_texts.h).

#include "settings/shared_texts.h"

namespace tavin::frame_texts {

// Tray menu.
inline constexpr Tr4 trayStatusPrefix{"Status: ", "Статус: ", "状态：", "الحالة: "};
// A reference, not a copy: the tray uses the same object as the other areas. Rewording the shared
// text changes it everywhere, so a wording for the tray alone needs its own Tr4 here.
inline constexpr const Tr4 &trayConnected = shared_texts::connected;
inline constexpr const Tr4 &trayDisconnected = shared_texts::disconnected;
// Ends with its own separator, so the location name or trayNoLocation follows directly, as in
// "Location: not selected". Trimming the English text would run the two together.
inline constexpr Tr4 trayLocationPrefix{"Location: ", "Локация: ", "服务器：", "الخادم: "};
inline constexpr Tr4 trayNoLocation{"not selected", "не выбран", "未选择", "غير محدد"};
inline constexpr Tr4 trayShowWindow{"Show window", "Показать окно", "显示窗口", "إظهار النافذة"};
// The action, where trayConnected above is the state; the two come from different shared texts.
inline constexpr const Tr4 &trayConnect = shared_texts::connect;
inline constexpr const Tr4 &trayDisconnect = shared_texts::disconnect;
inline constexpr Tr4 trayReconnect{"Reconnect", "Переподключить", "重新连接", "إعادة الاتصال"};
// The same shared text as settingsTitle, so the menu entry and the screen title cannot drift
// apart.
inline constexpr const Tr4 &traySettings = shared_texts::settings;
inline constexpr Tr4 trayExit{"Exit", "Выход", "退出", "خروج"};

// Settings screen.
inline constexpr const Tr4 &settingsTitle = shared_texts::settings;
inline constexpr Tr4 appSectionTitle{"App", "Приложение", "应用", "التطبيق"};
inline constexpr Tr4 appSectionSubtitle{"Startup, language, and connection protection",
                                        "Запуск, язык и защита подключения", "启动、语言和连接保护",
                                        "بدء التشغيل واللغة وحماية الاتصال"};
inline constexpr const Tr4 &languageTitle = shared_texts::language;
// Fits the case of no chosen language. With a choice made, the prefix below and the language's
// name make up the line instead: "App language: " and then the name.
inline constexpr Tr4 languageSystemSubtitle{"Use the device language when Tavin supports it",
                                            "Язык устройства, если Tavin его поддерживает",
                                            "在 Tavin 支持时使用设备语言", "استخدام لغة الجهاز عندما يدعمها Tavin"};
inline constexpr Tr4 languageChosenPrefix{"App language: ", "Язык приложения: ", "应用语言：", "لغة التطبيق: "};
inline constexpr const Tr4 &languageSystemOption = shared_texts::systemLanguage;
// The language button's name for assistive tools: the row's title and the
// current choice (%1), which the button shows. Spoken, never drawn: not isolated.
inline constexpr Tr4 languageButtonName{"Language, %1", "Язык, %1", "语言，%1", "اللغة، %1"};
inline constexpr Tr4 autostartTitle{"Open at system login", "Запуск при входе в систему", "系统登录时打开",
                                    "الفتح عند تسجيل الدخول"};
// Stands for a state not known yet, so neither the on nor the off text fits until the check ends.
inline constexpr Tr4 autostartChecking{"Checking startup registration...", "Проверяем автозапуск...",
                                       "正在检查启动项注册...", "جارٍ التحقق من تسجيل بدء التشغيل..."};
inline constexpr Tr4 autostartNeedsRepair{
    "Auto start needs repair. Try switching it again.", "Автозапуск нужно восстановить. Переключите его ещё раз.",
    "自动启动需要修复。请再次切换。", "يحتاج التشغيل التلقائي إلى إصلاح. جرّب تبديله مرة أخرى."};
inline constexpr Tr4 autostartOn{"The app will open after system login", "Приложение откроется после входа в систему",
                                 "系统登录后将自动打开应用", "سيفتح التطبيق بعد تسجيل الدخول إلى النظام"};
inline constexpr Tr4 autostartOff{"Start manually only", "Только ручной запуск", "仅手动启动", "التشغيل يدويًا فقط"};
// The identifier speaks of reconnecting while the screen says "Auto-recovery"; likewise
// killSwitchTitle below reads "Leak protection".
inline constexpr Tr4 autoReconnectTitle{"Auto-recovery", "Автовосстановление", "自动恢复", "الاستعادة التلقائية"};
inline constexpr Tr4 autoReconnectOn{"Tavin will restore protection if the connection drops",
                                     "Tavin восстановит защиту, если соединение прервётся",
                                     "连接中断时 Tavin 会自动恢复保护", "سيستعيد Tavin الحماية إذا انقطع الاتصال"};
inline constexpr Tr4 autoReconnectOff{"Reconnect manually", "Переподключение вручную", "手动重新连接",
                                      "إعادة الاتصال يدويًا"};
inline constexpr Tr4 killSwitchTitle{"Leak protection", "Защита от утечек", "防泄漏保护", "الحماية من التسرب"};
inline constexpr Tr4 killSwitchOn{"If connection drops, Tavin limits traffic until protection is restored",
                                  "Если соединение прервётся, Tavin ограничит трафик до восстановления защиты",
                                  "连接中断时，Tavin 会限制流量，直到保护恢复",
                                  "إذا انقطع الاتصال، يقيّد Tavin حركة البيانات حتى تعود الحماية"};
// The counterpart of killSwitchOn: with the switch on, a dropped connection leaves traffic
// limited; with it off, the internet returns with no block. A change in either behaviour needs all
// four languages reworded.
inline constexpr Tr4 killSwitchOff{"If connection drops, Tavin will restore internet without blocking it",
                                   "Если соединение прервётся, Tavin вернёт интернет без блокировки",
                                   "连接中断时，Tavin 会恢复网络而不拦截流量",
                                   "إذا انقطع الاتصال، سيعيد Tavin الإنترنت دون حظره"};
inline constexpr const Tr4 &supportTitle = shared_texts::support;
inline constexpr Tr4 supportContactsSubtitle{"In-app support, Telegram bot, FAQ, and working hours",
                                             "Чат поддержки, Telegram-бот, частые вопросы и часы работы",
                                             "应用内支持、Telegram 机器人、常见问题和工作时间",
                                             "الدعم داخل التطبيق وبوت Telegram والأسئلة الشائعة وساعات العمل"};
inline constexpr Tr4 reportSectionSubtitle{"Send a report quickly when you need help",
                                           "Быстро отправьте отчёт, если нужна помощь", "需要帮助时快速发送报告",
                                           "أرسل تقريرًا بسرعة عندما تحتاج إلى المساعدة"};
inline constexpr Tr4 reportIntro{
    "If the connection feels unstable, send a report to support. It helps us find the cause faster.",
    "Если соединение работает нестабильно, отправьте отчёт в поддержку. Так мы быстрее найдём причину.",
    "如果连接不稳定，请向支持团队发送报告，这能帮助我们更快找到原因。",
    "إذا بدا الاتصال غير مستقر، فأرسل تقريرًا إلى الدعم. يساعدنا ذلك على إيجاد السبب أسرع."};
// A Tr2 has no Chinese or Arabic wording, so this line and its button cannot be used where those
// two languages need their own text.
inline constexpr Tr2 bugReportLine{"Report an app bug with a short description and safe diagnostics.",
                                   "Сообщите о баге в приложении: описание уйдёт вместе с безопасной диагностикой."};
inline constexpr Tr2 reportBugButton{"Report a bug", "Сообщить о баге"};
inline constexpr Tr4 sendReportButton{"Send report to support", "Отправить отчёт в поддержку", "向支持团队发送报告",
                                      "إرسال تقرير إلى الدعم"};
inline constexpr Tr4 autostartEnableFailed{"Could not enable auto start. Try again.",
                                           "Не удалось включить автозапуск. Попробуйте ещё раз.",
                                           "无法启用自动启动，请重试。", "تعذر تفعيل التشغيل التلقائي. حاول مرة أخرى."};
inline constexpr Tr4 autostartDisableFailed{
    "Could not disable auto start. Try again.", "Не удалось отключить автозапуск. Попробуйте ещё раз.",
    "无法关闭自动启动，请重试。", "تعذر إيقاف التشغيل التلقائي. حاول مرة أخرى."};

// Start-up over a settings file that cannot be read; %1 is a file path (isolated, texts.h).
inline constexpr Tr4 settingsResetKept{
    "The settings could not be read and were reset. The old file will be kept as %1.",
    "Не удалось прочитать настройки, они сброшены. Старый файл будет сохранён как %1.",
    "无法读取设置，已恢复为默认值。旧文件将保存为 %1。",
    "تعذّرت قراءة الإعدادات فأُعيد ضبطها. سيُحفظ الملف القديم باسم %1.",
};
// For a path that is not a regular file: unlike settingsResetKept, it promises no kept copy and
// warns that changes stay unsaved until the path is removed. Each language must hold %1, or the
// path would vanish from the sentence. Adjacent literals are joined as they stand, so the space
// before the closing quote is needed; without it the English would read "it isremoved".
inline constexpr Tr4 settingsResetNotAFile{
    "The settings could not be read and were reset. %1 is not a regular file: changes are not saved until it is "
    "removed.",
    "Не удалось прочитать настройки, они сброшены. %1 — не обычный файл: изменения не сохранятся, пока он не будет "
    "удалён.",
    "无法读取设置，已恢复为默认值。%1 不是普通文件：在删除它之前，更改不会被保存。",
    "تعذّرت قراءة الإعدادات فأُعيد ضبطها. %1 ليس ملفًا عاديًا: لن تُحفظ التغييرات حتى تتم إزالته.",
};

} // namespace tavin::frame_texts
