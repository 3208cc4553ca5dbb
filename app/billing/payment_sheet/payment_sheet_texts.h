/*
 * Constant wording tables, one Tr4 row per phrase, grouped by the step of the sheet that uses
 * them. Entries go by position: English, Russian, Chinese, Arabic. All four are strings, so a
 * swapped pair still compiles and shows the wrong language. Nothing here picks a language or fills
 * a placeholder; the code that takes a row does both, with the argument count the row expects. A
 * few rows are references to shared tables, so rewording those changes this sheet too. As inline
 * constexpr data the rows are ready before any code runs and can be used from other static
 * initialisers.
 */
#pragma once

// Texts of the payment sheet, in the four languages. Rows with "%1"/"%2" are
// templates filled where they are used; the Arabic ones keep amounts (and the
// names put into a sentence) in their own direction with U+2066/U+2068 …
// U+2069, so "1000.50 ₽" is not reordered inside the right-to-left text.

#include "billing/billing_texts.h"
#include "settings/payment_texts.h"
#include "settings/shared_texts.h"
#include "settings/texts.h"

#include <QLatin1String>

namespace tavin::payment_sheet_texts {

// Header titles.
inline constexpr const Tr4 &topUpAccount = billing_texts::topUpAccount;
// %1 plan name
inline constexpr Tr4 payForPlan{"Pay for %1", "Оплата: %1", "支付：%1", "الدفع مقابل \u2068%1\u2069"};
// Short form for the header; the loading step has its own longer row, processingPayment, so
// rewording one leaves the other as it is.
inline constexpr Tr4 processingHeader{"Processing...", "Обработка...", "处理中...", "جارٍ المعالجة..."};
// the header while pending, and a top-up's pending title
inline constexpr Tr4 paymentCreated{"Payment created", "Платёж создан", "付款已创建", "تم إنشاء الدفعة"};
// Kept apart from the success step's done, which is the same word without the exclamation mark.
inline constexpr Tr4 doneHeader{"Done!", "Готово!", "完成！", "تم!"};
inline constexpr Tr4 errorHeader{"Error", "Ошибка", "错误", "خطأ"};
// The header's close button: the error step has a Close button of its own.
inline constexpr Tr4 closePayment{"Close payment", "Закрыть оплату", "关闭付款", "إغلاق الدفع"};

// Method step.
inline constexpr Tr4 bankCard{"Bank card", "Банковская карта", "银行卡", "بطاقة مصرفية"};
// One string for all languages, since brand names are not translated. QLatin1String reads each
// byte as one character, so text outside Latin-1 would come out garbled here and needs a Tr4 row
// instead.
inline constexpr QLatin1String cardBrands{"Visa, Mastercard, MIR"};
// the seat sheet's balance tile
inline constexpr Tr4 payFromBalance{"Pay from balance", "Оплатить с баланса", "用余额支付", "الدفع من الرصيد"};
// Goes with payFromBalance; its "now" tells the user that the balance is charged at once. The
// other balance tiles pair fromBalance with useBalance, so take both lines from the same pair.
inline constexpr Tr4 useBalanceNow{"Use your Tavin balance now", "Списать сейчас с баланса Tavin",
                                   "立即使用您的 Tavin 余额", "استخدم رصيدك في Tavin الآن"};
// every other balance tile, and the loading line
inline constexpr Tr4 fromBalance{"From balance", "С баланса", "从余额", "من الرصيد"};
inline constexpr Tr4 useBalance{"Use Tavin balance", "Списать с баланса Tavin", "使用 Tavin 余额", "استخدم رصيد Tavin"};
inline constexpr Tr4 cryptocurrency{"Cryptocurrency", "Криптовалюта", "加密货币", "عملة مشفّرة"};
inline constexpr Tr4 cryptoUnavailable{"Crypto top-up is temporarily unavailable",
                                       "Пополнение криптовалютой временно недоступно", "加密货币充值暂时不可用",
                                       "الشحن بالعملات المشفّرة غير متاح مؤقتًا"};
// Display text only: isTelegramStarsMethod looks at the payment method's own fields, so the
// translated Arabic name has no effect on how a Stars method is recognised.
inline constexpr Tr4 telegramStars{"Telegram Stars", "Telegram Stars", "Telegram Stars", "نجوم Telegram"};
// Mentions the subscription, so it suits a plan payment; another kind of purchase would need a row
// of its own.
inline constexpr Tr4 starsSubtitle{"Pay for the subscription in Telegram", "Оплата подписки в Telegram",
                                   "在 Telegram 中支付订阅", "ادفع مقابل الاشتراك في Telegram"};
inline constexpr Tr4 starsUnavailable{"Telegram Stars are unavailable right now", "Telegram Stars сейчас недоступны",
                                      "Telegram Stars 目前不可用", "نجوم Telegram غير متاحة حاليًا"};
// Unlike starsUnavailable, this names a cause the user can remove, which is why an action label,
// openAccountSecurity, follows it.
inline constexpr Tr4 telegramMustBeLinked{"Telegram must be linked", "Нужно привязать Telegram", "需要关联 Telegram",
                                          "يجب ربط Telegram"};
inline constexpr Tr4 openAccountSecurity{"Open account security", "Открыть безопасность аккаунта", "打开账户安全",
                                         "فتح أمان الحساب"};

// Form step.
inline constexpr Tr4 back{"← Back", "← Назад", "← 返回", "→ رجوع"};
// This and the next three labels match PaymentSheetState::Kind in its order: seat, package, plan,
// topUp. A new kind needs its own label. The ruble sign stands alone in parentheses, with no
// number beside it to reorder, so the Arabic needs no direction marks.
inline constexpr Tr4 seatPriceLabel{"Device seat price (₽)",
                                    "Стоимость места для устройства (₽)",
                                    "设备席位价格（₽）", "سعر مقعد الجهاز (₽)"};
inline constexpr Tr4 packagePriceLabel{"Traffic package price (₽)",
                                       "Стоимость пакета трафика (₽)",
                                       "流量包价格（₽）", "سعر باقة البيانات (₽)"};
inline constexpr Tr4 planPriceLabel{"Subscription price (₽)", "Стоимость подписки (₽)",
                                    "订阅价格（₽）", "سعر الاشتراك (₽)"};
// With the ruble sign in the label, the field can hold a bare number, such as the "500" that
// m_amountField starts with.
inline constexpr Tr4 topUpAmountLabel{"Top-up amount (₽)", "Сумма пополнения (₽)",
                                      "充值金额（₽）", "مبلغ الشحن (₽)"};
inline constexpr Tr4 enterAmount{"Enter amount", "Введите сумму", "输入金额", "أدخل المبلغ"};
// %1 amount: chips and the fixed amount
inline constexpr Tr4 rubles{"%1 ₽", "%1 ₽", "%1 ₽", "\u2066%1 ₽\u2069"};
inline constexpr Tr4 paymentCurrency{"Payment currency", "Валюта оплаты", "支付币种", "عملة الدفع"};
// The English entry is two adjacent literals that the compiler joins. The space ending the first
// keeps "Telegram confirms" apart, and a comma between them would make a fifth entry.
inline constexpr Tr4 starsNotice{
    "After the invoice is created, payment will continue in Telegram. The subscription activates when Telegram "
    "confirms the payment.",
    "После создания счёта оплата продолжится в Telegram. Подписка активируется, когда Telegram подтвердит платёж.",
    "账单创建后，将在 Telegram 中继续付款。Telegram 确认付款后，订阅即会激活。",
    "بعد إنشاء الفاتورة، ستكتمل عملية الدفع في Telegram. يتفعّل الاشتراك عندما يؤكد Telegram الدفع."};
// Has no %1, unlike payAmount, so use it without arg(): QString::arg prints a warning when the
// text has no marker to replace.
inline constexpr Tr4 continueWithStars{"Continue with Telegram Stars", "Продолжить с Telegram Stars",
                                       "使用 Telegram Stars 继续", "المتابعة باستخدام نجوم Telegram"};
// %1 amount
inline constexpr Tr4 payForSeatAmount{"Pay %1 ₽ for seat", "Оплатить место: %1 ₽",
                                      "支付席位费用 %1 ₽",
                                      "ادفع \u2066%1 ₽\u2069 مقابل المقعد"};
// %1 amount
inline constexpr Tr4 payAmount{"Pay %1 ₽", "Оплатить %1 ₽", "支付 %1 ₽", "ادفع \u2066%1 ₽\u2069"};
// For a button with no amount to show: filling payAmount with an empty string would leave "Pay
// ₽".
inline constexpr Tr4 pay{"Pay", "Оплатить", "支付", "ادفع"};
// %1 amount
inline constexpr Tr4 topUpAmount{"Top up %1 ₽", "Пополнить на %1 ₽", "充值 %1 ₽",
                                 "اشحن \u2066%1 ₽\u2069"};
// The amountless partner of topUpAmount, which turns an amount of "500.00" into "Top up 500.00 ₽".
inline constexpr Tr4 topUpButton{"Top up", "Пополнить", "充值", "اشحن"};

// Loading step.
inline constexpr Tr4 processingPayment{"Processing payment...", "Обработка платежа...", "正在处理付款...",
                                       "جارٍ معالجة الدفعة..."};
// %1 amount
inline constexpr Tr4 viaStarsLine{"%1 ₽ via Telegram Stars", "%1 ₽ через Telegram Stars",
                                  "%1 ₽，通过 Telegram Stars", "\u2066%1 ₽\u2069 عبر نجوم Telegram"};
// %1 amount
inline constexpr Tr4 byCardLine{"%1 ₽ by bank card", "%1 ₽ банковской картой",
                                "%1 ₽，通过银行卡", "\u2066%1 ₽\u2069 بالبطاقة المصرفية"};
// %1 amount, %2 "From balance"
inline constexpr Tr4 fromBalanceLine{"%1 ₽ · %2", "%1 ₽ · %2", "%1 ₽ · %2", "\u2066%1 ₽\u2069 · %2"};
// %1 amount, %2 currency code
inline constexpr Tr4 viaCryptoLine{"%1 ₽ via %2", "%1 ₽ через %2", "%1 ₽，通过 %2",
                                   "\u2066%1 ₽\u2069 عبر \u2066%2\u2069"};
// Covers two waits, making the invoice and getting the confirmation, because a Stars payment goes
// on in Telegram once the invoice exists. The amount is left to viaStarsLine.
inline constexpr Tr4 preparingInvoice{"Preparing the Telegram invoice and waiting for payment confirmation.",
                                      "Готовим счёт в Telegram и ждём подтверждения оплаты.",
                                      "正在准备 Telegram 账单并等待付款确认。",
                                      "جارٍ تجهيز فاتورة Telegram وانتظار تأكيد الدفع."};

// Success step.
inline constexpr Tr4 seatPendingTitle{"Device seat payment created", "Платёж за место для устройства создан",
                                      "设备席位付款已创建", "تم إنشاء دفعة مقعد الجهاز"};
// Refers to "the link below", so it needs the payment link on screen, and it promises the seat
// only after confirmation.
inline constexpr Tr4 seatPendingText{
    "Finish the payment using the link below. The seat will be added after payment confirmation.",
    "Завершите оплату по ссылке ниже. Место будет добавлено после подтверждения платежа.",
    "请通过下方链接完成付款。付款确认后将添加席位。",
    "أكمل الدفع باستخدام الرابط أدناه. ستتم إضافة المقعد بعد تأكيد الدفع."};
// States the seat as already added, so it must not be shown while the payment is still pending.
inline constexpr Tr4 seatAddedTitle{"Device seat added!", "Место для устройства добавлено!", "设备席位已添加！",
                                    "تمت إضافة مقعد الجهاز!"};
// The 31 days are written into all four texts, not passed in. A new period means editing each one,
// grammar included: Russian has "31 день" but "30 дней".
inline constexpr Tr4 seatAddedText{"The extra device seat is active for 31 days.",
                                   "Дополнительное место для устройства действует 31 день.",
                                   "额外设备席位有效期为 31 天。", "مقعد الجهاز الإضافي فعّال لمدة 31 يومًا."};
inline constexpr Tr4 packagePaymentCreated{"Traffic package payment created", "Платёж за пакет трафика создан",
                                           "流量包付款已创建", "تم إنشاء دفعة باقة البيانات"};
// Names neither package nor amount, so it needs no filling; packageAddedText is the one that takes
// the package name.
inline constexpr Tr4 packagePendingText{"Finish the payment. GB will be credited after confirmation.",
                                        "Завершите оплату. ГБ будут начислены после подтверждения.",
                                        "请完成付款。确认后将计入 GB。", "أكمل الدفع. ستُضاف الجيجابايتات بعد التأكيد."};
// %1 package name
inline constexpr Tr4 packageAddedText{"%1 will be added after payment confirmation.",
                                      "%1 будет добавлен после подтверждения платежа.", "%1 将在付款确认后添加。",
                                      "ستتم إضافة \u2068%1\u2069 بعد تأكيد الدفع."};
// a top-up's and a plan's pending text
inline constexpr Tr4 finishWithLink{"Finish the payment using the link below.", "Завершите оплату по ссылке ниже.",
                                    "请通过下方链接完成付款。", "أكمل الدفع باستخدام الرابط أدناه."};
// A pending top-up has no title in this group: it uses paymentCreated from the header rows, so a
// change there shows in both places.
inline constexpr Tr4 toppedUpTitle{"Account topped up!", "Счёт пополнен!", "账户已充值！", "تم شحن الحساب!"};
// %1 amount
inline constexpr Tr4 toppedUpText{"+%1 ₽ to balance", "+%1 ₽ на баланс", "余额 +%1 ₽",
                                  "\u2066+%1 ₽\u2069 إلى الرصيد"};
// Its body text is finishWithLink, shared with the pending top-up, so that wording has to fit
// both.
inline constexpr Tr4 planPendingTitle{"Subscription invoice created", "Счёт на подписку создан", "订阅账单已创建",
                                      "تم إنشاء فاتورة الاشتراك"};
inline constexpr Tr4 planActivatedTitle{"Subscription activated!", "Подписка активирована!", "订阅已激活！",
                                        "تم تفعيل الاشتراك!"};
inline constexpr Tr4 planActivatedText{"Subscription payment completed", "Оплата подписки завершена", "订阅付款已完成",
                                       "اكتمل دفع الاشتراك"};
inline constexpr Tr4 openSecurePayment{"Open secure payment", "Открыть защищённую оплату", "打开安全支付",
                                       "فتح صفحة الدفع الآمن"};
// Lower case, unlike the labels around it, because it takes the place of a host name.
inline constexpr Tr4 paymentHostFallback{"payment", "оплата", "付款", "الدفع"};
// Under the link card: no handler took the link.
inline constexpr Tr4 linkNotOpened{
    "Could not open the payment link. Check that a browser or Telegram is installed.",
    "Не удалось открыть ссылку на оплату. Проверьте, что установлен браузер или Telegram.",
    "无法打开付款链接。请检查是否已安装浏览器或 Telegram。", "تعذّر فتح رابط الدفع. تأكد من تثبيت متصفح أو Telegram."};
inline constexpr Tr4 done{"Done", "Готово", "完成", "تم"};

// Error step.
inline constexpr Tr4 paymentError{"Payment error", "Ошибка оплаты", "付款错误", "خطأ في الدفع"};
// An alias, not a copy. To give the sheet its own wording, replace the reference with a Tr4 row
// here; editing the shared row also changes its other users.
inline constexpr const Tr4 &paymentFailed = paymentFailedText;
inline constexpr const Tr4 &notEnoughFunds = billing_texts::notEnoughFunds;
// PaymentSheetState has a method with this name, as it does for back, close and payFromBalance.
// Inside its methods the plain name finds the method, so the text must be qualified, as in
// payment_sheet_texts::tryAgain.
inline constexpr Tr4 tryAgain{"Try again", "Повторить", "重试", "حاول مرة أخرى"};
inline constexpr const Tr4 &close = shared_texts::close;

// Log line (English only).
inline constexpr char couldNotOpenLink[] = "⚠️ Could not open payment link: ";

} // namespace tavin::payment_sheet_texts
