/*
 * Holds wording for the tray menu and the settings screen as constants, with no logic of its own.
 * A Tr4 lists one phrase in English, Russian, Chinese and Arabic, in that order, and a Tr2 lists
 * English and Russian only. Position alone ties a phrase to its language, so swapped entries would
 * still compile and show the wrong language. Prefixes are meant to be followed by a value, and the
 * on and off texts describe the two states of one switch.
 */
#include "settings/frame_texts.h"

namespace tavin::frame_texts {

// The separator is part of the text: a colon and a space, but in Chinese a full-width colon with
// no space. Code that appends the value must add none.
const Tr4 trayStatusPrefix{"Status: ", "Статус: ", "状态：", "الحالة: "};
const Tr4 trayLocationPrefix{"Location: ", "Локация: ", "服务器：", "الخادم: "};
// Lower case in English and Russian because it follows the location prefix: "Location: " and "not
// selected" read as one line.
const Tr4 trayNoLocation{"not selected", "не выбран", "未选择", "غير محدد"};
const Tr4 trayShowWindow{"Show window", "Показать окно", "显示窗口", "إظهار النافذة"};
const Tr4 trayReconnect{"Reconnect", "Переподключить", "重新连接", "إعادة الاتصال"};
const Tr4 trayExit{"Exit", "Выход", "退出", "خروج"};

const Tr4 appSectionTitle{"App", "Приложение", "应用", "التطبيق"};
const Tr4 appSectionSubtitle{"Startup, language, and connection protection", "Запуск, язык и защита подключения",
                             "启动、语言和连接保护", "بدء التشغيل واللغة وحماية الاتصال"};
// Speaks of the device language only where Tavin supports it, so it does not promise that the
// device language is the one shown.
const Tr4 languageSystemSubtitle{"Use the device language when Tavin supports it",
                                 "Язык устройства, если Tavin его поддерживает", "在 Tavin 支持时使用设备语言",
                                 "استخدام لغة الجهاز عندما يدعمها Tavin"};
const Tr4 languageChosenPrefix{"App language: ", "Язык приложения: ", "应用语言：", "لغة التطبيق: "};
const Tr4 autostartTitle{"Open at system login", "Запуск при входе в систему", "系统登录时打开",
                         "الفتح عند تسجيل الدخول"};
const Tr4 autostartChecking{"Checking startup registration...", "Проверяем автозапуск...", "正在检查启动项注册...",
                            "جارٍ التحقق من تسجيل بدء التشغيل..."};
// Asks the person to switch again, so the switch has to stay usable in this state.
const Tr4 autostartNeedsRepair{
    "Auto start needs repair. Try switching it again.", "Автозапуск нужно восстановить. Переключите его ещё раз.",
    "自动启动需要修复。请再次切换。", "يحتاج التشغيل التلقائي إلى إصلاح. جرّب تبديله مرة أخرى."};
const Tr4 autostartOn{"The app will open after system login", "Приложение откроется после входа в систему",
                      "系统登录后将自动打开应用", "سيفتح التطبيق بعد تسجيل الدخول إلى النظام"};
const Tr4 autostartOff{"Start manually only", "Только ручной запуск", "仅手动启动", "التشغيل يدويًا فقط"};
const Tr4 autoRecoveryTitle{"Auto-recovery", "Автовосстановление", "自动恢复", "الاستعادة التلقائية"};
const Tr4 autoRecoveryOn{"Tavin will restore protection if the connection drops",
                         "Tavin восстановит защиту, если соединение прервётся", "连接中断时 Tavin 会自动恢复保护",
                         "سيستعيد Tavin الحماية إذا انقطع الاتصال"};
const Tr4 autoRecoveryOff{"Reconnect manually", "Переподключение вручную", "手动重新连接", "إعادة الاتصال يدويًا"};
const Tr4 leakProtectionTitle{"Leak protection", "Защита от утечек", "防泄漏保护", "الحماية من التسرب"};
// Says that traffic is limited, and only until protection returns; the off text below says that
// nothing is blocked. Both describe behaviour, so they have to change with it in all four
// languages.
const Tr4 leakProtectionOn{"If connection drops, Tavin limits traffic until protection is restored",
                           "Если соединение прервётся, Tavin ограничит трафик до восстановления защиты",
                           "连接中断时，Tavin 会限制流量，直到保护恢复",
                           "إذا انقطع الاتصال، يقيّد Tavin حركة البيانات حتى تعود الحماية"};
const Tr4 leakProtectionOff{"If connection drops, Tavin will restore internet without blocking it",
                            "Если соединение прервётся, Tavin вернёт интернет без блокировки",
                            "连接中断时，Tavin 会恢复网络而不拦截流量",
                            "إذا انقطع الاتصال، سيعيد Tavin الإنترنت دون حظره"};
const Tr4 supportContactsSubtitle{"In-app support, Telegram bot, FAQ, and working hours",
                                  "Чат поддержки, Telegram-бот, частые вопросы и часы работы",
                                  "应用内支持、Telegram 机器人、常见问题和工作时间",
                                  "الدعم داخل التطبيق وبوت Telegram والأسئلة الشائعة وساعات العمل"};
const Tr4 reportSectionSubtitle{"Send a report quickly when you need help", "Быстро отправьте отчёт, если нужна помощь",
                                "需要帮助时快速发送报告", "أرسل تقريرًا بسرعة عندما تحتاج إلى المساعدة"};
const Tr4 reportIntro{
    "If the connection feels unstable, send a report to support. It helps us find the cause faster.",
    "Если соединение работает нестабильно, отправьте отчёт в поддержку. Так мы быстрее найдём причину.",
    "如果连接不稳定，请向支持团队发送报告，这能帮助我们更快找到原因。",
    "إذا بدا الاتصال غير مستقر، فأرسل تقريرًا إلى الدعم. يساعدنا ذلك على إيجاد السبب أسرع."};
// Two languages only, as is the button text below; the neighbouring rows have four.
const Tr2 bugReportLine{"Report an app bug with a short description and safe diagnostics.",
                        "Сообщите о баге в приложении: описание уйдёт вместе с безопасной диагностикой."};
const Tr2 reportBugButton{"Report a bug", "Сообщить о баге"};
const Tr4 sendReportButton{"Send report to support", "Отправить отчёт в поддержку", "向支持团队发送报告",
                           "إرسال تقرير إلى الدعم"};
// Enabling and disabling fail with separate sentences, so the code that reports a failure must
// know which way the switch was going.
const Tr4 autostartEnableFailed{"Could not enable auto start. Try again.",
                                "Не удалось включить автозапуск. Попробуйте ещё раз.", "无法启用自动启动，请重试。",
                                "تعذر تفعيل التشغيل التلقائي. حاول مرة أخرى."};
const Tr4 autostartDisableFailed{"Could not disable auto start. Try again.",
                                 "Не удалось отключить автозапуск. Попробуйте ещё раз.", "无法关闭自动启动，请重试。",
                                 "تعذر إيقاف التشغيل التلقائي. حاول مرة أخرى."};

} // namespace tavin::frame_texts
