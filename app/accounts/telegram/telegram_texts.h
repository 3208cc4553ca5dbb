/*
 * Holds the wording of the Telegram sheet as compile-time rows of four texts, in the order
 * English, Russian, Chinese, Arabic, plus one function that words the remaining time. A row
 * carries no state: the language is picked when the row is read, as telegramExpiryText does with
 * in(l). Several rows refer to each other or to the look of the page (a button's words, colour or
 * place), so a change to one often calls for a change to another. Two names are references to
 * other rows and follow their wording.
 */
#pragma once

// Texts of the Telegram sheet. QML reads them as properties of the
// SignInTexts singleton (sign_in/sign_in_texts.h) of the same names.

#include "settings/shared_texts.h"

#include <QDateTime>

#include <optional>

namespace tavin {

namespace telegram_texts {
// tgHeadingRegister is the sheet's heading (Russian imperative); the sign-in button of the same English is
// sign_in_texts::telegramRegister.
inline constexpr Tr4 tgTitleSignIn{"Telegram sign-in", "Вход через Telegram", "Telegram 登录",
                                   "تسجيل الدخول عبر Telegram"};
// Sign-in and registration have separate rows for the title, heading, open button and close
// button; the instruction and the steps below are shared and speak of sign-in in both cases.
inline constexpr Tr4 tgTitleRegister{"Telegram registration", "Регистрация через Telegram", "Telegram 注册",
                                     "التسجيل عبر Telegram"};
inline constexpr Tr4 tgHeadingSignIn{"Confirm sign-in in Telegram", "Подтвердите вход в Telegram",
                                     "在 Telegram 中确认登录", "أكّد تسجيل الدخول في Telegram"};
inline constexpr Tr4 tgHeadingRegister{"Create account with Telegram", "Создайте аккаунт через Telegram",
                                       "使用 Telegram 创建账户", "أنشئ حسابًا عبر Telegram"};
// Adjacent literals join into one text, so the space at the end of a split piece is needed:
// "Sign-in will " and "finish automatically." A comma ends a language; leaving one out would merge
// two languages into one text.
inline constexpr Tr4 tgInstruction{
    "Press the large blue button, send the prepared message to the bot in Telegram, then return here. Sign-in will "
    "finish automatically.",
    "Нажмите большую синюю кнопку, отправьте боту в Telegram подготовленное сообщение и вернитесь сюда. Вход "
    "завершится автоматически.",
    "点击蓝色大按钮，在 Telegram 中把准备好的消息发送给机器人，然后返回这里。登录会自动完成。",
    "اضغط الزر الأزرق الكبير، وأرسل الرسالة المُعدّة إلى البوت في Telegram، ثم عُد إلى هنا. سيكتمل تسجيل الدخول "
    "تلقائيًا.",
};
inline constexpr Tr4 tgBot{"Bot", "Бот", "机器人", "البوت"};
// The label goes with a remaining time, not a clock time: the Arabic reads "expires within", which
// fits the "4m 05s" of telegramExpiryText.
inline constexpr Tr4 tgExpires{"Expires", "Истекает", "有效期", "ينتهي خلال"};
// tgBadgeConfirmed refers to this row, so new wording here also changes the badge.
inline constexpr Tr4 tgConfirmedRow{"Confirmed", "Подтверждено", "已确认", "تم التأكيد"};
// tgStep1 quotes the opening words of this button, "Open Telegram", in each language.
// tgOpenRegister starts with the same words, so the step fits both; reword the three together.
inline constexpr Tr4 tgOpenSignIn{"Open Telegram and sign in", "Открыть Telegram и войти", "打开 Telegram 并登录",
                                  "افتح Telegram وسجّل الدخول"};
inline constexpr Tr4 tgOpenRegister{"Open Telegram and register", "Открыть Telegram и зарегистрироваться",
                                    "打开 Telegram 并注册", "افتح Telegram وأنشئ حسابًا"};
inline constexpr Tr4 tgProxyHeading{"Telegram will not open? Connect the free proxy",
                                    "Telegram не открывается? Подключите бесплатный прокси",
                                    "Telegram 打不开？连接免费代理", "لا يفتح Telegram؟ اتصل بالوكيل المجاني"};
// Says when the proxy is needed, so that a user whose Telegram works can skip the three steps that
// follow.
inline constexpr Tr4 tgProxyExplain{
    "It is free and only needed if Telegram cannot connect or the bot does not load.",
    "Это бесплатно и нужно, только если Telegram не может подключиться или бот не загружается.",
    "代理免费，仅在 Telegram 无法连接或机器人无法加载时需要。",
    "إنه مجاني، ولا تحتاج إليه إلا إذا تعذّر اتصال Telegram أو لم يُحمَّل البوت.",
};
// "Below" holds only while the page places tgProxyButton under this step.
inline constexpr Tr4 tgProxyStep1{"Tap the button below.", "Нажмите кнопку ниже.", "点击下方按钮。",
                                  "اضغط الزر أدناه."};
// Names a button of Telegram's own interface, so it has to match Telegram's wording rather than
// this app's. The Russian text gives both the Russian and the English label. tgInfoProxyOpened
// names the same button.
inline constexpr Tr4 tgProxyStep2{"In Telegram, tap Connect.", "В Telegram нажмите «Подключить» или «Connect».",
                                  "在 Telegram 中点击“连接”。", "في Telegram، اضغط «اتصال»."};
// Finds the sign-in button by its colour, as tgInstruction and tgStep1 do; a restyled button needs
// all three changed.
inline constexpr Tr4 tgProxyStep3{"Return here and press the blue Telegram sign-in button.",
                                  "Вернитесь сюда и нажмите синюю кнопку входа через Telegram.",
                                  "返回这里，点击蓝色的 Telegram 登录按钮。",
                                  "عُد إلى هنا واضغط زر تسجيل الدخول الأزرق عبر Telegram."};
inline constexpr Tr4 tgProxyButton{"Connect free proxy", "Подключить бесплатный прокси", "连接免费代理",
                                   "اتصل بالوكيل المجاني"};
inline constexpr Tr4 tgCheckStatus{"Check status", "Проверить статус", "检查状态", "تحقّق من الحالة"};
// The way out that the consumed, expired and cancelled errors below point to when they ask for a
// new request.
inline constexpr Tr4 tgNewRequest{"New request", "Новый запрос", "新请求", "طلب جديد"};
inline constexpr Tr4 tgHowItWorks{"How it works", "Как это работает", "使用方法", "كيف يعمل"};
// The four steps carry no numbers of their own, so their order on the page has to supply the
// sequence.
inline constexpr Tr4 tgStep1{"Press the large blue “Open Telegram” button.",
                             "Нажмите большую синюю кнопку «Открыть Telegram».", "点击蓝色大按钮“打开 Telegram”。",
                             "اضغط الزر الأزرق الكبير «افتح Telegram»."};
inline constexpr Tr4 tgStep2{"Telegram opens the bot and inserts a one-time message.",
                             "Telegram откроет бота и вставит одноразовое сообщение.",
                             "Telegram 会打开机器人并填入一次性消息。", "يفتح Telegram البوت ويُدرج رسالة لمرة واحدة."};
inline constexpr Tr4 tgStep3{"Send that message to the bot.", "Отправьте это сообщение боту.",
                             "把这条消息发送给机器人。", "أرسل تلك الرسالة إلى البوت."};
// The Russian text writes the app's name in Cyrillic, the other three in Latin letters;
// tgInfoInterrupted does the same.
inline constexpr Tr4 tgStep4{"Return to Tavin. We will see the confirmation and sign you in.",
                             "Вернитесь в Тавин. Мы увидим подтверждение и выполним вход.",
                             "返回 Tavin。我们收到确认后会为你登录。", "عُد إلى Tavin. سنرى التأكيد ونسجّل دخولك."};
// The badge rows are short labels for a state, while the info and error rows below explain it in
// full sentences.
inline constexpr Tr4 tgBadgePreparing{"Preparing sign-in", "Подготовка входа", "正在准备登录",
                                      "جارٍ تجهيز تسجيل الدخول"};
inline constexpr Tr4 tgBadgeFinishing{"Finishing authorization", "Завершение авторизации", "正在完成授权",
                                      "جارٍ إكمال التفويض"};
// Kept apart from tgExpiryUnknown because the Russian forms differ: this one agrees with the
// masculine word for status, the other stands alone.
inline constexpr Tr4 tgBadgeUnknown{"Status unknown", "Статус неизвестен", "状态未知", "الحالة غير معروفة"};
inline constexpr Tr4 tgBadgePending{"Waiting for Telegram confirmation", "Ожидаем подтверждения в Telegram",
                                    "等待 Telegram 确认", "بانتظار التأكيد من Telegram"};
// A reference, not a copy, so it must stay below the row it binds to.
inline constexpr const Tr4 &tgBadgeConfirmed = tgConfirmedRow;
// This badge and the next two have a longer partner each: tgErrorConsumed, tgErrorExpired and
// tgErrorCanceled.
inline constexpr Tr4 tgBadgeConsumed{"Already used", "Уже использован", "已使用", "مُستخدم بالفعل"};
inline constexpr Tr4 tgBadgeExpired{"Request expired", "Запрос истёк", "请求已过期", "انتهت صلاحية الطلب"};
inline constexpr Tr4 tgBadgeCanceled{"Cancelled", "Отменён", "已取消", "أُلغي"};
// The answer of telegramExpiryText when the challenge has no expiry time.
inline constexpr Tr4 tgExpiryUnknown{"Unknown", "Неизвестно", "未知", "غير معروف"};
// Describes the expiry time beside its label, whereas tgBadgeExpired names the request itself and
// can be read alone.
inline constexpr Tr4 tgExpiryPast{"Already expired", "Уже истёк", "已过期", "انتهت صلاحيته"};
// For a confirmation that leads to a sign-in; tgInfoLinking is the wording for joining Telegram to
// an account.
inline constexpr Tr4 tgInfoFinishing{
    "Telegram confirmed sign-in. Finishing authorization...", "Telegram подтвердил вход. Завершаем авторизацию...",
    "Telegram 已确认登录，正在完成授权……", "أكّد Telegram تسجيل الدخول. جارٍ إكمال التفويض..."};
inline constexpr Tr4 tgInfoLinking{"Telegram confirmed. Linking the account...",
                                   "Telegram подтвердил. Привязываем аккаунт...", "Telegram 已确认，正在关联账户……",
                                   "أكّد Telegram. جارٍ ربط الحساب..."};
// Promises further checks without the user's help, so it is true only while polling goes on after
// the failed check.
inline constexpr Tr4 tgInfoInterrupted{"Connection was interrupted. Tavin will keep checking automatically.",
                                       "Соединение прервалось. Тавин продолжит проверять автоматически.",
                                       "连接已中断。Tavin 会继续自动检查。",
                                       "انقطع الاتصال. سيواصل Tavin التحقق تلقائيًا."};
// Speaks in the future tense, so it can be shown before the result of opening the link is known;
// tgErrorNotOpened covers a failure.
inline constexpr Tr4 tgInfoOpening{"Telegram will open separately. Send the message to the bot, then return here.",
                                   "Telegram откроется отдельно. Отправьте сообщение боту и вернитесь сюда.",
                                   "Telegram 将单独打开。把消息发送给机器人后返回这里。",
                                   "سيُفتح Telegram بشكل منفصل. أرسل الرسالة إلى البوت ثم عُد إلى هنا."};
// Speaks of the proxy as already opened, so unlike tgInfoOpening it fits only after the link was
// opened.
inline constexpr Tr4 tgInfoProxyOpened{
    "Free proxy opened in Telegram. Tap Connect there, return here, and continue signing in.",
    "Бесплатный прокси открыт в Telegram. Нажмите там «Подключить», вернитесь сюда и продолжите вход.",
    "免费代理已在 Telegram 中打开。在那里点击“连接”，然后返回这里继续登录。",
    "فُتح الوكيل المجاني في Telegram. اضغط «اتصال» هناك، ثم عُد إلى هنا وتابع تسجيل الدخول.",
};
// Leaves open whether sign-in worked, since a used request may have done its job; a new one is
// advised only if it did not.
inline constexpr Tr4 tgErrorConsumed{"This request has already been used. Create a new one if sign-in did not finish.",
                                     "Этот запрос уже использован. Создайте новый, если вход не завершился.",
                                     "此请求已被使用。如果登录未完成，请创建新请求。",
                                     "استُخدم هذا الطلب بالفعل. أنشئ طلبًا جديدًا إن لم يكتمل تسجيل الدخول."};
inline constexpr Tr4 tgErrorExpired{"This sign-in request expired. Create a new one and try again.",
                                    "Срок запроса на вход истёк. Создайте новый и попробуйте снова.",
                                    "此登录请求已过期。请创建新请求后重试。",
                                    "انتهت صلاحية طلب تسجيل الدخول هذا. أنشئ طلبًا جديدًا وحاول مرة أخرى."};
inline constexpr Tr4 tgErrorCanceled{"This sign-in request was cancelled. Create a new one and try again.",
                                     "Запрос на вход отменён. Создайте новый и попробуйте снова.",
                                     "此登录请求已取消。请创建新请求后重试。",
                                     "أُلغي طلب تسجيل الدخول هذا. أنشئ طلبًا جديدًا وحاول مرة أخرى."};
inline constexpr Tr4 tgErrorNoLinks{
    "Could not prepare Telegram sign-in. Try again.", "Не удалось подготовить вход через Telegram. Попробуйте снова.",
    "无法准备 Telegram 登录。请重试。", "تعذّر تجهيز تسجيل الدخول عبر Telegram. حاول مرة أخرى."};
inline constexpr Tr4 tgErrorNotOpened{"Could not open Telegram. Check that the app is installed.",
                                      "Не удалось открыть Telegram. Проверьте, что приложение установлено.",
                                      "无法打开 Telegram。请确认已安装该应用。",
                                      "تعذّر فتح Telegram. تأكّد من أن التطبيق مثبّت."};
// Names only the proxy, so it does not read as a failure of the sign-in itself.
inline constexpr Tr4 tgErrorProxy{"Could not open the free proxy.", "Не удалось открыть бесплатный прокси.",
                                  "无法打开免费代理。", "تعذّر فتح الوكيل المجاني."};
// The page's close button, named with what it closes.
inline constexpr Tr4 tgCloseSignIn{"Close Telegram sign-in", "Закрыть вход через Telegram", "关闭 Telegram 登录",
                                   "إغلاق تسجيل الدخول عبر Telegram"};
// Names the page being closed, so it has to agree with tgTitleRegister as the row above does with
// tgTitleSignIn.
inline constexpr Tr4 tgCloseRegister{"Close Telegram registration", "Закрыть регистрацию через Telegram",
                                     "关闭 Telegram 注册", "إغلاق التسجيل عبر Telegram"};
// Shares the app's common wording; the sheet needs it when fullScreenDialog is false and the page
// has a back button instead of a close button.
inline constexpr const Tr4 &back = shared_texts::back;
} // namespace telegram_texts

// "4m 05s" (units per language), "Unknown" without an expiry, "Already expired" past it.
QString telegramExpiryText(const AppLocalizations &l, const std::optional<QDateTime> &expiresAt, const QDateTime &now);

} // namespace tavin
