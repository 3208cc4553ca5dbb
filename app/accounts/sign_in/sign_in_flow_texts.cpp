/*
 * Holds the sign-in flows' wording in four languages and builds the two texts that carry numbers.
 * Each Tr4 lists English, Russian, Chinese and Arabic by position, so a string in the wrong slot
 * still compiles but appears in the wrong language. A text is picked by calling the Tr4 with the
 * current localizations, or through in() where placeholders are then filled. deviceLimitBodyText()
 * and telegramExpiryText() are such builders; the second also falls back on two of the fixed
 * texts.
 */
#include "accounts/sign_in/sign_in_flow_texts.h"

#include "accounts/sign_in/sign_in_texts.h"

namespace tavin {

namespace flow_texts {

// ---- Telegram sheet ----
const Tr4 tgTitleSignIn{"Telegram sign-in", "Вход через Telegram", "Telegram 登录", "تسجيل الدخول عبر Telegram"};
// Titles, headings and main buttons come in pairs, one for sign-in and one for registration; a
// change to one usually needs the same change in its partner.
const Tr4 tgTitleRegister{"Telegram registration", "Регистрация через Telegram", "Telegram 注册",
                          "التسجيل عبر Telegram"};
const Tr4 tgHeadingSignIn{"Confirm sign-in in Telegram", "Подтвердите вход в Telegram", "在 Telegram 中确认登录",
                          "أكّد تسجيل الدخول في Telegram"};
const Tr4 tgHeadingRegister{"Create account with Telegram", "Создайте аккаунт через Telegram",
                            "使用 Telegram 创建账户", "أنشئ حسابًا عبر Telegram"};
// Describes the main button by size and colour. tgStep1 does so too and tgProxyStep3 names the
// colour, so restyling that button means rewording all three in every language.
const Tr4 tgInstruction{
    "Press the large blue button, send the prepared message to the bot in Telegram, then return here. Sign-in will "
    "finish automatically.",
    "Нажмите большую синюю кнопку, отправьте боту в Telegram подготовленное сообщение и вернитесь сюда. Вход "
    "завершится автоматически.",
    "点击蓝色大按钮，在 Telegram 中把准备好的消息发送给机器人，然后返回这里。登录会自动完成。",
    "اضغط الزر الأزرق الكبير، وأرسل الرسالة المُعدّة إلى البوت في Telegram، ثم عُد إلى هنا. سيكتمل تسجيل الدخول "
    "تلقائيًا.",
};
const Tr4 tgBot{"Bot", "Бот", "机器人", "البوت"};
// The Arabic words mean “expires within”, so they expect a remaining time after them, such as the
// one telegramExpiryText() makes.
const Tr4 tgExpires{"Expires", "Истекает", "有效期", "ينتهي خلال"};
const Tr4 tgConfirmedRow{"Confirmed", "Подтверждено", "已确认", "تم التأكيد"};
// Begins with the same “Open Telegram” words as tgOpenRegister in all four languages; tgStep1
// quotes just those words, so it fits both buttons. Change the three together.
const Tr4 tgOpenSignIn{"Open Telegram and sign in", "Открыть Telegram и войти", "打开 Telegram 并登录",
                       "افتح Telegram وسجّل الدخول"};
const Tr4 tgOpenRegister{"Open Telegram and register", "Открыть Telegram и зарегистрироваться",
                         "打开 Telegram 并注册", "افتح Telegram وأنشئ حسابًا"};
const Tr4 tgProxyHeading{"Telegram will not open? Connect the free proxy",
                         "Telegram не открывается? Подключите бесплатный прокси",
                         "Telegram 打不开？连接免费代理", "لا يفتح Telegram؟ اتصل بالوكيل المجاني"};
// Tells the user that the proxy is optional, so that a working Telegram is not sent through these
// steps needlessly.
const Tr4 tgProxyExplain{
    "It is free and only needed if Telegram cannot connect or the bot does not load.",
    "Это бесплатно и нужно, только если Telegram не может подключиться или бот не загружается.",
    "代理免费，仅在 Telegram 无法连接或机器人无法加载时需要。",
    "إنه مجاني، ولا تحتاج إليه إلا إذا تعذّر اتصال Telegram أو لم يُحمَّل البوت.",
};
// The three proxy steps are read in order, and this one relies on the layout: the proxy button has
// to stand below the text.
const Tr4 tgProxyStep1{"Tap the button below.", "Нажмите кнопку ниже.", "点击下方按钮。", "اضغط الزر أدناه."};
// The Russian text gives both the Russian and the English label, so the button can be found
// whichever of the two Telegram shows. The other languages give one label.
const Tr4 tgProxyStep2{"In Telegram, tap Connect.", "В Telegram нажмите «Подключить» или «Connect».",
                       "在 Telegram 中点击“连接”。", "في Telegram، اضغط «اتصال»."};
// Leads back to the main button, since connecting the proxy does not confirm the sign-in by
// itself.
const Tr4 tgProxyStep3{"Return here and press the blue Telegram sign-in button.",
                       "Вернитесь сюда и нажмите синюю кнопку входа через Telegram.",
                       "返回这里，点击蓝色的 Telegram 登录按钮。",
                       "عُد إلى هنا واضغط زر تسجيل الدخول الأزرق عبر Telegram."};
const Tr4 tgProxyButton{"Connect free proxy", "Подключить бесплатный прокси", "连接免费代理", "اتصل بالوكيل المجاني"};
const Tr4 tgCheckStatus{"Check status", "Проверить статус", "检查状态", "تحقّق من الحالة"};
const Tr4 tgNewRequest{"New request", "Новый запрос", "新请求", "طلب جديد"};
const Tr4 tgHowItWorks{"How it works", "Как это работает", "使用方法", "كيف يعمل"};
// Steps 1 to 4 tell the same story as tgInstruction in smaller pieces: open, receive the message,
// send it, return. A change to the procedure has to reach both.
const Tr4 tgStep1{"Press the large blue “Open Telegram” button.", "Нажмите большую синюю кнопку «Открыть Telegram».",
                  "点击蓝色大按钮“打开 Telegram”。", "اضغط الزر الأزرق الكبير «افتح Telegram»."};
// Says that the message is already typed in; tgStep3 then asks only for sending it.
const Tr4 tgStep2{"Telegram opens the bot and inserts a one-time message.",
                  "Telegram откроет бота и вставит одноразовое сообщение.", "Telegram 会打开机器人并填入一次性消息。",
                  "يفتح Telegram البوت ويُدرج رسالة لمرة واحدة."};
const Tr4 tgStep3{"Send that message to the bot.", "Отправьте это сообщение боту.", "把这条消息发送给机器人。",
                  "أرسل تلك الرسالة إلى البوت."};
// The app's name is in Cyrillic in the Russian text and in Latin letters in the other three; the
// other texts that name the app do the same.
const Tr4 tgStep4{"Return to Tavin. We will see the confirmation and sign you in.",
                  "Вернитесь в Тавин. Мы увидим подтверждение и выполним вход.",
                  "返回 Tavin。我们收到确认后会为你登录。", "عُد إلى Tavin. سنرى التأكيد ونسجّل دخولك."};
// The badges are short states of one request. Those for a used, expired or cancelled request each
// have a longer tgError text further down that tells the user what to do next.
const Tr4 tgBadgePreparing{"Preparing sign-in", "Подготовка входа", "正在准备登录", "جارٍ تجهيز تسجيل الدخول"};
const Tr4 tgBadgeFinishing{"Finishing authorization", "Завершение авторизации", "正在完成授权",
                           "جارٍ إكمال التفويض"};
// Differs from the pending badge: it makes no claim that the request is still waiting for the
// user.
const Tr4 tgBadgeUnknown{"Status unknown", "Статус неизвестен", "状态未知", "الحالة غير معروفة"};
const Tr4 tgBadgePending{"Waiting for Telegram confirmation", "Ожидаем подтверждения в Telegram",
                         "等待 Telegram 确认", "بانتظار التأكيد من Telegram"};
const Tr4 tgBadgeConsumed{"Already used", "Уже использован", "已使用", "مُستخدم بالفعل"};
const Tr4 tgBadgeExpired{"Request expired", "Запрос истёк", "请求已过期", "انتهت صلاحية الطلب"};
const Tr4 tgBadgeCanceled{"Cancelled", "Отменён", "已取消", "أُلغي"};
// telegramExpiryText() returns this when the request has no expiry time.
const Tr4 tgExpiryUnknown{"Unknown", "Неизвестно", "未知", "غير معروف"};
// telegramExpiryText() returns this once the expiry time lies in the past, in place of a negative
// countdown.
const Tr4 tgExpiryPast{"Already expired", "Уже истёк", "已过期", "انتهت صلاحيته"};
const Tr4 tgInfoFinishing{"Telegram confirmed sign-in. Finishing authorization...",
                          "Telegram подтвердил вход. Завершаем авторизацию...", "Telegram 已确认登录，正在完成授权……",
                          "أكّد Telegram تسجيل الدخول. جارٍ إكمال التفويض..."};
// Speaks of linking, not of signing in, so it suits a confirmation that attaches Telegram to an
// account.
const Tr4 tgInfoLinking{"Telegram confirmed. Linking the account...", "Telegram подтвердил. Привязываем аккаунт...",
                        "Telegram 已确认，正在关联账户……", "أكّد Telegram. جارٍ ربط الحساب..."};
// Promises that checking goes on by itself, so it is true only while the status is still being
// polled.
const Tr4 tgInfoInterrupted{"Connection was interrupted. Tavin will keep checking automatically.",
                            "Соединение прервалось. Тавин продолжит проверять автоматически.",
                            "连接已中断。Tavin 会继续自动检查。", "انقطع الاتصال. سيواصل Tavin التحقق تلقائيًا."};
// Prepares the user for leaving the app, and for having to come back by hand.
const Tr4 tgInfoOpening{"Telegram will open separately. Send the message to the bot, then return here.",
                        "Telegram откроется отдельно. Отправьте сообщение боту и вернитесь сюда.",
                        "Telegram 将单独打开。把消息发送给机器人后返回这里。",
                        "سيُفتح Telegram بشكل منفصل. أرسل الرسالة إلى البوت ثم عُد إلى هنا."};
// Repeats what tgProxyStep2 and tgProxyStep3 say, for the moment after the proxy link has opened.
// If the name of the Connect button changes, both places need it.
const Tr4 tgInfoProxyOpened{
    "Free proxy opened in Telegram. Tap Connect there, return here, and continue signing in.",
    "Бесплатный прокси открыт в Telegram. Нажмите там «Подключить», вернитесь сюда и продолжите вход.",
    "免费代理已在 Telegram 中打开。在那里点击“连接”，然后返回这里继续登录。",
    "فُتح الوكيل المجاني في Telegram. اضغط «اتصال» هناك، ثم عُد إلى هنا وتابع تسجيل الدخول.",
};
// The advice is conditional because a used request may be the very one that signed the user in; a
// new one is needed only if that did not finish.
const Tr4 tgErrorConsumed{"This request has already been used. Create a new one if sign-in did not finish.",
                          "Этот запрос уже использован. Создайте новый, если вход не завершился.",
                          "此请求已被使用。如果登录未完成，请创建新请求。",
                          "استُخدم هذا الطلب بالفعل. أنشئ طلبًا جديدًا إن لم يكتمل تسجيل الدخول."};
// Unlike the text for a used request, this one and the next ask for a new request without a
// condition: neither an expired nor a cancelled one can still be confirmed.
const Tr4 tgErrorExpired{"This sign-in request expired. Create a new one and try again.",
                         "Срок запроса на вход истёк. Создайте новый и попробуйте снова.",
                         "此登录请求已过期。请创建新请求后重试。",
                         "انتهت صلاحية طلب تسجيل الدخول هذا. أنشئ طلبًا جديدًا وحاول مرة أخرى."};
const Tr4 tgErrorCanceled{"This sign-in request was cancelled. Create a new one and try again.",
                          "Запрос на вход отменён. Создайте новый и попробуйте снова.",
                          "此登录请求已取消。请创建新请求后重试。",
                          "أُلغي طلب تسجيل الدخول هذا. أنشئ طلبًا جديدًا وحاول مرة أخرى."};
// Offers a plain retry, as there is no request yet that the user could check or replace.
const Tr4 tgErrorNoLinks{"Could not prepare Telegram sign-in. Try again.",
                         "Не удалось подготовить вход через Telegram. Попробуйте снова.",
                         "无法准备 Telegram 登录。请重试。", "تعذّر تجهيز تسجيل الدخول عبر Telegram. حاول مرة أخرى."};
// Points to the likeliest cause on the user's side, a Telegram app that is not installed.
const Tr4 tgErrorNotOpened{"Could not open Telegram. Check that the app is installed.",
                           "Не удалось открыть Telegram. Проверьте, что приложение установлено.",
                           "无法打开 Telegram。请确认已安装该应用。", "تعذّر فتح Telegram. تأكّد من أن التطبيق مثبّت."};
const Tr4 tgErrorProxy{"Could not open the free proxy.", "Не удалось открыть бесплатный прокси.", "无法打开免费代理。",
                       "تعذّر فتح الوكيل المجاني."};
const Tr4 back{"Back", "Назад", "返回", "رجوع"};

// ---- Device limit ----
const Tr4 dlTitle{"Device limit reached", "Достигнут лимит устройств", "已达到设备上限", "بلغت الحد الأقصى للأجهزة"};
const Tr4 dlUnknownDevice{"Unknown device", "Неизвестное устройство", "未知设备", "جهاز غير معروف"};
// Names both effects of the press, the removal and going on, in line with the request that
// deviceLimitBodyText() makes.
const Tr4 dlConfirm{"Remove and continue", "Удалить и продолжить", "移除并继续", "أزِل وتابع"};

// ---- Recovery phrase ----
const Tr4 rpSaveHeading{"Save your backup key:", "Сохраните ключ восстановления:", "请保存你的备份密钥：",
                        "احفظ مفتاح الاسترداد:"};
const Tr4 rpCopy{"Copy", "Копировать", "复制", "نسخ"};
const Tr4 rpNewPhrase{"New phrase", "Новая фраза", "新短语", "عبارة جديدة"};
const Tr4 rpExport{"Export encrypted backup", "Экспорт зашифрованной копии", "导出加密备份", "تصدير نسخة مشفّرة"};
// The path is added after this text, so the space at the end belongs to it. The Chinese version
// has none because its full-width colon already brings the gap.
const Tr4 rpSavedPath{"Encrypted backup saved: ", "Зашифрованная копия сохранена: ", "加密备份已保存：",
                      "حُفظت النسخة المشفّرة: "};
// The statement the user confirms before registering with a phrase;
// SignInFormState::submitSelectedMethod() refuses to register while phraseSaved() is false.
const Tr4 rpSavedCheckbox{"I saved the backup key", "Я сохранил ключ восстановления", "我已保存备份密钥",
                          "حفظتُ مفتاح الاسترداد"};
// The number of words is part of the text, here and in rpInvalid, and the Arabic version writes it
// out as words. A search for the digits alone would miss that one.
const Tr4 rpEnterHeading{"Enter the 12 backup key words:", "Введите 12 слов ключа восстановления:",
                         "输入备份密钥的 12 个单词：", "أدخل كلمات مفتاح الاسترداد الاثنتي عشرة:"};
const Tr4 rpImport{"Import encrypted file", "Импорт зашифрованного файла", "导入加密文件", "استيراد ملف مشفّر"};
const Tr4 rpPaste{"Paste phrase", "Вставить фразу", "粘贴短语", "لصق العبارة"};
// Names the first field, so that field must accept a whole phrase and spread it over the others.
const Tr4 rpPasteHint{"Paste the full phrase into the first field — Tavin will split the words automatically.",
                      "Вставьте всю фразу в первое поле — Тавин сам разделит её на слова.",
                      "把完整短语粘贴到第一个输入框，Tavin 会自动拆分单词。",
                      "الصق العبارة كاملة في الحقل الأول، وسيقسّمها Tavin إلى كلمات تلقائيًا."};
const Tr4 rpWordPlaceholder{"word", "слово", "单词", "كلمة"};
const Tr4 rpCopied{"Recovery phrase copied", "Фраза восстановления скопирована", "恢复短语已复制",
                   "نُسخت عبارة الاسترداد"};
// One text for two mistakes, a wrong number of words and a word that is not on the list.
const Tr4 rpInvalid{"The recovery phrase must contain 12 words from the Tavin list",
                    "Фраза восстановления должна состоять из 12 слов из списка Тавин",
                    "恢复短语必须由 Tavin 词表中的 12 个单词组成",
                    "يجب أن تتكوّن عبارة الاسترداد من 12 كلمة من قائمة Tavin"};

// ---- Backup file ----
const Tr4 bkImportTitle{"Open encrypted backup", "Открыть зашифрованную копию", "打开加密备份", "فتح النسخة المشفّرة"};
// Import and export have their own title and explanation: import asks for a password that exists
// already, export for a new one.
const Tr4 bkExportTitle{"Protect the backup", "Защитите копию", "保护备份", "احمِ النسخة الاحتياطية"};
const Tr4 bkImportText{"Enter the password you used when exporting this backup.",
                       "Введите пароль, который вы задали при экспорте этой копии.", "请输入导出此备份时设置的密码。",
                       "أدخل كلمة المرور التي استخدمتها عند تصدير هذه النسخة."};
// The password chosen here is the one that bkImportText asks for later.
const Tr4 bkExportText{"Choose a password for this file. Tavin will encrypt the backup before saving it.",
                       "Придумайте пароль для этого файла. Тавин зашифрует копию перед сохранением.",
                       "为此文件设置密码。Tavin 会在保存前加密备份。",
                       "اختر كلمة مرور لهذا الملف. سيشفّر Tavin النسخة قبل حفظها."};
const Tr4 bkPasswordLabel{"Backup password", "Пароль копии", "备份密码", "كلمة مرور النسخة"};
const Tr4 bkOpenFile{"Open file", "Открыть файл", "打开文件", "فتح الملف"};
const Tr4 bkChooseFile{"Choose file", "Выбрать файл", "选择文件", "اختيار الملف"};
// The minimum of 8 is written into each language with no placeholder, so it has to agree with the
// length that the password check accepts.
const Tr4 bkShortPassword{"Use at least 8 characters for the backup password.",
                          "Пароль копии должен содержать не меньше 8 символов.", "备份密码至少需要 8 个字符。",
                          "استخدم 8 أحرف على الأقل لكلمة مرور النسخة."};
const Tr4 bkSaveFailed{"Could not save the encrypted backup. Try again.",
                       "Не удалось сохранить зашифрованную копию. Попробуйте снова.", "无法保存加密备份。请重试。",
                       "تعذّر حفظ النسخة المشفّرة. حاول مرة أخرى."};
// Worded as a plain statement, not as a failure, since closing the file picker without a choice is
// a normal outcome.
const Tr4 bkNotSelected{"Backup file not selected", "Файл копии не выбран", "未选择备份文件", "لم يُختر ملف النسخة"};
const Tr4 bkImported{"Backup key imported", "Ключ восстановления импортирован", "备份密钥已导入",
                     "استُورد مفتاح الاسترداد"};
// Suggests checking the password without claiming that it was wrong; a damaged file would fit the
// text as well.
const Tr4 bkOpenFailed{"Could not open the encrypted backup. Check the password and try again.",
                       "Не удалось открыть зашифрованную копию. Проверьте пароль и попробуйте снова.",
                       "无法打开加密备份。请检查密码后重试。",
                       "تعذّر فتح النسخة المشفّرة. تحقّق من كلمة المرور وحاول مرة أخرى."};
const Tr4 bkSaveDialogTitle{"Save the encrypted backup", "Сохранение зашифрованной копии", "保存加密备份",
                            "حفظ النسخة المشفّرة"};

} // namespace flow_texts

// Puts the limit into the text of the current language, so 3 gives “This account includes 3
// devices.” The Russian sentence sets the number after a colon, which keeps the noun in one form
// for every count.
QString deviceLimitBodyText(const AppLocalizations &l, int effectiveLimit)
{
    // %1: the number of devices, in digits.
    static constexpr Tr4 body{
        "This account includes %1 devices. Remove one old device to continue on this one.",
        "В аккаунт входит устройств: %1. Удалите одно старое устройство, чтобы продолжить на этом.",
        "此账户包含 %1 台设备。请移除一台旧设备，以便在这台设备上继续。",
        "يتضمّن هذا الحساب %1 أجهزة. أزِل جهازًا قديمًا واحدًا لتتابع على هذا الجهاز."};
    return body.in(l).arg(effectiveLimit);
}

// Makes the countdown from the two times it is given and reads no clock itself, so the caller has
// to call it again for each refresh. With 125,400 ms left it gives “2m 05s”.
QString telegramExpiryText(const AppLocalizations &l, const std::optional<QDateTime> &expiresAt, const QDateTime &now)
{
    if (!expiresAt)
        return flow_texts::tgExpiryUnknown(l);
    const qint64 ms = now.msecsTo(*expiresAt);
    // Tested before the division: -500 / 1000 is 0 in whole numbers, which would show a request
    // that has just expired as “0m 00s”. At exactly 0 ms that text is still shown.
    if (ms < 0)
        return flow_texts::tgExpiryPast(l);
    // Rounds down, so 59,999 ms reads 0m 59s.
    const qint64 seconds = ms / 1000;
    // %1: whole minutes, %2: the seconds, two digits.
    static constexpr Tr4 minutesSeconds{"%1m %2s", "%1м %2с", "%1分 %2秒", "%1د %2ث"};
    // Minutes do not roll over into hours: 3,725 seconds read “62m 05s”. The seconds are padded to
    // two digits with a zero, and the order of the arg() calls matters, as each fills the lowest
    // marker left.
    return minutesSeconds.in(l).arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tavin
