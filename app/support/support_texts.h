#pragma once

// Texts of the support area: the version gate's titles and bodies, the
// support contacts panel and card, and the support chat screen.

#include "settings/backend_error_texts.h"
#include "settings/shared_texts.h"
#include "settings/texts.h"

namespace tavin::support_texts {

// Version gate: title and body by mode, when the policy has none of its own.
inline constexpr Tr4 softUpdateTitle{"Update available", "Доступно обновление", "有可用更新", "تحديث متاح"};
inline constexpr Tr4 softUpdateBody{"Update Tavin VPN to get the latest improvements.",
                                    "Обновите Tavin VPN, чтобы получить последние улучшения.",
                                    "更新 Tavin VPN 以获得最新改进。", "حدّث Tavin VPN للحصول على أحدث التحسينات."};
inline constexpr Tr4 updateRequiredTitle{"Update required", "Требуется обновление", "需要更新", "التحديث مطلوب"};
inline constexpr const Tr4 &updateRequiredBody = versionNoLongerSupportedText;
inline constexpr Tr4 blockedTitle{"Version blocked", "Версия заблокирована", "版本已被停用", "الإصدار محظور"};
inline constexpr const Tr4 &blockedBody = versionBlockedText;

// Support contacts panel and card.
inline constexpr Tr4 loadingContacts{"Loading support contacts", "Загружаем контакты поддержки", "正在加载支持联系方式",
                                     "جارٍ تحميل جهات اتصال الدعم"};
inline constexpr Tr4 contactsUnavailable{"Support contacts are temporarily unavailable.",
                                         "Контакты поддержки временно недоступны.", "支持联系方式暂时不可用。",
                                         "جهات اتصال الدعم غير متاحة مؤقتًا."};
inline constexpr Tr4 openInAppChat{"Open in-app chat", "Открыть чат в приложении", "打开应用内聊天",
                                   "فتح الدردشة داخل التطبيق"};
inline constexpr Tr4 openLinkedTelegram{"Open linked Telegram support", "Открыть поддержку в Telegram",
                                        "打开已关联的 Telegram 支持", "فتح دعم Telegram المرتبط"};
inline constexpr Tr4 preparingSecureLink{"Preparing secure link", "Готовим защищённую ссылку", "正在准备安全链接",
                                         "جارٍ تجهيز رابط آمن"};
// Tooltips of a contact's two buttons.
inline constexpr const Tr4 &copy = shared_texts::copy;
inline constexpr const Tr4 &open = shared_texts::open;
// The same buttons as assistive tools name them: %1 is the contact's label.
inline constexpr Tr4 copyNamed{"Copy %1", "Копировать %1", "复制 %1", "نسخ %1"};
inline constexpr Tr4 openNamed{"Open %1", "Открыть %1", "打开 %1", "فتح %1"};
inline constexpr Tr4 contactCopied{"Contact copied", "Контакт скопирован", "联系方式已复制", "تم نسخ جهة الاتصال"};

// The built-in support info, shown when the backend gives none: English and
// Russian only (Russian for a "ru" language code, English for any other).
inline constexpr Tr2 fallbackTitle{"Tavin VPN Support", "Поддержка Тавин VPN"};
inline constexpr Tr2 fallbackDescription{
    "If VPN, subscription, or sign-in is unstable, contact us in the app or through the Telegram support bot. "
    "We will offer FAQ steps first and escalate to an operator when needed.",
    "Если VPN, подписка или вход работают нестабильно, напишите нам в приложении или через Telegram-бота "
    "поддержки. Сначала подскажем FAQ, а при необходимости подключим оператора."};
inline constexpr Tr2 fallbackWorkingHours{"MSK: Mon-Fri 10:00-21:00, Sat-Sun 12:00-18:00",
                                          "МСК: Пн-Пт 10:00-21:00, Сб-Вс 12:00-18:00"};
inline constexpr Tr2 fallbackConnectionAction{
    "For connection issues, include device, server country, and an error screenshot.",
    "Для проблем с подключением приложите устройство, страну сервера и скриншот ошибки."};
inline constexpr Tr2 fallbackPaymentAction{"For payments, include the account email and payment date.",
                                           "Для платежей укажите email аккаунта и дату оплаты."};
inline constexpr Tr2 fallbackRatingAction{"You can rate support after the issue is resolved.",
                                          "После решения обращения можно поставить оценку поддержке."};
// Followed by the cooperation address and a full stop.
inline constexpr Tr2 fallbackCooperationAction{"For cooperation, contact ", "По вопросам сотрудничества пишите на "};
inline constexpr Tr2 fallbackSupportLabel{"Support", "Поддержка"};
inline constexpr Tr2 fallbackCooperationLabel{"Cooperation", "Сотрудничество"};
inline constexpr Tr2 fallbackNewsLabel{"News", "Новости"};
inline constexpr Tr2 fallbackBotLabel{"Telegram support bot", "Telegram-бот поддержки"};

// Support chat screen.
inline constexpr Tr4 chatTitle{"Support chat", "Чат поддержки", "支持聊天", "دردشة الدعم"};
inline constexpr Tr4 refreshChat{"Refresh chat", "Обновить чат", "刷新聊天", "تحديث الدردشة"};
inline constexpr const Tr4 &back = shared_texts::back;
inline constexpr Tr4 writeToSupport{"Write to support", "Напишите в поддержку", "联系支持团队", "راسل الدعم"};
inline constexpr Tr4 chatIntro{
    "Describe the issue. The same dialog is available to support admins and your linked Telegram chat.",
    "Опишите проблему. Этот же диалог видят администраторы поддержки и ваш привязанный чат в Telegram.",
    "请描述问题。支持管理员和您关联的 Telegram 聊天可以看到同一对话。",
    "صِف المشكلة. تظهر المحادثة نفسها لمشرفي الدعم ولدردشة Telegram المرتبطة بحسابك."};
inline constexpr Tr4 messageHint{"Message to support", "Сообщение в поддержку", "发送给支持团队的消息",
                                 "رسالة إلى الدعم"};
// The send button's tooltip.
inline constexpr Tr4 send{"Send", "Отправить", "发送", "إرسال"};
// A message bubble as assistive tools read it: %1 is the message as sent.
inline constexpr Tr4 messageFromYou{"You: %1", "Вы: %1", "你：%1", "أنت: %1"};
inline constexpr Tr4 messageFromSupport{"Support: %1", "Поддержка: %1", "客服：%1", "الدعم: %1"};
// The chat's failures as the notice shows them. The server's own texts are
// shown as it sent them; failures inside the connection get a plain sentence
// (their detail goes to the log).
inline constexpr Tr4 chatDidNotRespond{"support chat did not respond", "чат поддержки не ответил", "支持聊天没有响应",
                                       "لم تستجب دردشة الدعم"};
inline constexpr Tr4 chatDidNotAcknowledge{"support chat did not acknowledge the message",
                                           "чат поддержки не подтвердил получение сообщения",
                                           "支持聊天没有确认收到消息", "لم تؤكد دردشة الدعم استلام الرسالة"};
inline constexpr Tr4 chatNeedsSession{"Bad state: support chat requires an active session",
                                      "Чату поддержки нужен активный сеанс: войдите в аккаунт",
                                      "支持聊天需要有效的会话：请登录", "تتطلب دردشة الدعم جلسة نشطة: سجّل الدخول"};
inline constexpr Tr4 chatConnectionFailed{"Could not connect to support chat. Check your connection and try again.",
                                          "Не удалось подключиться к чату поддержки. Проверьте соединение и повторите.",
                                          "无法连接到支持聊天。请检查网络连接后重试。",
                                          "تعذّر الاتصال بدردشة الدعم. تحقّق من اتصالك وحاول مرة أخرى."};
inline constexpr Tr4 chatUnreadableFrame{"Support chat sent a message the app could not read. Refresh the chat.",
                                         "Чат поддержки прислал сообщение, которое не удалось прочитать. Обновите чат.",
                                         "支持聊天发来了一条无法读取的消息。请刷新聊天。",
                                         "أرسلت دردشة الدعم رسالة تعذّرت قراءتها. حدّث الدردشة."};

} // namespace tavin::support_texts
