/*
 * Turns backend error codes and plan ids into texts in the user's language. Payment codes go
 * through the general backend lookup and the first table below; a caller left without a text can
 * show paymentFallbackText instead. Bonus claims compare their code with two literals and
 * otherwise get one common text, so they need no separate fallback. Plan names come from the
 * second table, then from the backend's title, then from a generic name.
 */
#include "settings/payment_texts.h"

#include "settings/error_code_table.h"
#include "settings/shared_texts.h"

#include <array>

namespace tavin {

namespace {

// Each row pairs one or more codes with a single text, so codes that mean the same to the user
// share a row. Texts that screens also show by themselves are named constants, which keeps the
// wording equal in both places. The last row gives its five codes the same text as
// paymentFallbackText.
const ErrorCodeRows kPaymentRows{
    {{"insufficient_funds"},
     {"Not enough balance on the account.", "Недостаточно средств на счёте.", "账户余额不足。",
      "الرصيد في الحساب غير كاف."}},
    {{"invalid_amount"},
     {"Enter a valid payment amount.", "Введите корректную сумму платежа.", "请输入有效的支付金额。",
      "أدخل مبلغا صالحا للدفع."}},
    {{"promo_code_required"}, promoCodeRequiredText},
    {{"promo_code_invalid"},
     {"This promo code does not work.", "Этот промокод не сработал.", "此优惠码不可用。",
      "هذا الرمز الترويجي غير صالح."}},
    {{"promo_code_expired"},
     {"This promo code has expired.", "Срок действия промокода истёк.", "此优惠码已过期。",
      "انتهت صلاحية هذا الرمز الترويجي."}},
    {{"promo_code_exhausted"},
     {"This promo code has already run out.", "Лимит этого промокода уже закончился.", "此优惠码名额已用完。",
      "نفد حد استخدام هذا الرمز الترويجي."}},
    {{"promo_code_subscription_mismatch"},
     {"This code is not available for this plan.", "Этот промокод не действует для выбранного тарифа.",
      "此代码不适用于当前套餐。", "هذا الرمز غير متاح لهذه الخطة."}},
    {{"request_required", "validation_failed"}, shared_texts::checkEnteredData},
    {{"payment_method_unavailable", "apple_iap_unavailable"},
     {"No payment methods are available right now.", "Сейчас нет доступных способов оплаты.",
      "当前没有可用的支付方式。", "لا توجد طرق دفع متاحة الآن."}},
    {{"provider_disabled"},
     {"This payment method is temporarily unavailable.", "Этот способ оплаты сейчас недоступен.",
      "此支付方式暂时不可用。", "طريقة الدفع هذه غير متاحة مؤقتا."}},
    {{"provider_unavailable", "provider_config_unavailable", "service_unavailable", "service_uninitialized"},
     shared_texts::paymentServiceUnavailable},
    {{"provider_init_failed"},
     {"Could not open payment. Try again.", "Не получилось открыть оплату. Попробуйте ещё раз.",
      "无法创建支付。请重试。", "تعذر إنشاء الدفع. حاول مرة أخرى."}},
    {{"unsupported_network"},
     {"Choose another payment network.", "Выберите другую сеть для оплаты.", "不支持此加密网络。",
      "شبكة العملات المشفرة هذه غير مدعومة."}},
    {{"deposit_not_found"},
     {"Payment was not found.", "Платёж не найден.", "未找到支付。", "لم يتم العثور على الدفع."}},
    {{"card_bind_failed"},
     {"Could not bind the card.", "Не удалось привязать карту.", "无法绑定银行卡。", "تعذر ربط البطاقة."}},
    {{"card_remove_failed"},
     {"Could not remove the card.", "Не удалось удалить карту.", "无法移除银行卡。", "تعذر حذف البطاقة."}},
    {{"card_status_failed"},
     {"Could not check card binding.", "Не удалось проверить привязку карты.", "无法检查银行卡绑定状态。",
      "تعذر التحقق من ربط البطاقة."}},
    {{"subscription_not_found"},
     {"Subscription plan was not found.", "Тариф не найден.", "未找到订阅套餐。", "لم يتم العثور على خطة الاشتراك."}},
    {{"subscription_required"}, shared_texts::chooseSubscriptionPlan},
    {{"free_subscription_only_new_users"},
     {"The free plan is available only to new users.", "Бесплатный тариф доступен только новым пользователям.",
      "免费套餐仅适用于新用户。", "الخطة المجانية متاحة للمستخدمين الجدد فقط."}},
    {{"payment_publisher_unavailable", "payment_provider_required", "payment_payload_invalid", "apple_iap_invalid",
      "apple_iap_already_used"},
     paymentFailedText},
};

// The ids point to string literals, which live as long as the program; a pointer into a temporary
// string would dangle here.
struct PlanRow {
    std::vector<const char *> ids;
    Tr4 name;
};

// Ids that differ just by the "5g" part share a name: "sub-month" and "sub-5g-month" both show "1
// month". No id occurs twice, so the order of the rows does not affect the result.
const std::vector<PlanRow> kPlanRows{
    {{"sub-trial-week"}, {"Trial", "Пробный период", "试用套餐", "الخطة التجريبية"}},
    {{"sub-week", "sub-5g-week"}, {"1 week", "1 неделя", "1 周", "أسبوع واحد"}},
    {{"sub-month", "sub-5g-month"}, {"1 month", "1 месяц", "1 个月", "شهر واحد"}},
    {{"sub-quarter", "sub-5g-quarter"}, {"3 months", "3 месяца", "3 个月", "3 أشهر"}},
    {{"sub-half-year", "sub-5g-half-year"}, {"6 months", "6 месяцев", "6 个月", "6 أشهر"}},
    {{"sub-year", "sub-5g-year"}, {"12 months", "12 месяцев", "12 个月", "12 شهرا"}},
    {{"sub-2-years", "sub-5g-2-years"}, {"24 months", "24 месяца", "24 个月", "24 شهرا"}},
    {{"sub-infinity", "sub-5g-infinity"}, {"1000 months", "1000 месяцев", "1000 个月", "1000 شهر"}},
};

} // namespace

// The general lookup is passed as a function, to be consulted ahead of kPaymentRows; a code that
// it already handles should not be given a different text here.
std::optional<QString> localizePaymentErrorCodeTable(const AppLocalizations &l10n, const QString &code)
{
    return lookupErrorCodeAfter(localizeGeneralBackendErrorCode, kPaymentRows, l10n, code);
}

QString paymentFallbackText(const AppLocalizations &l10n) { return paymentFailedText(l10n); }

// Trimming tolerates stray spaces around the code, but the comparison is exact in case. An empty
// or unknown code falls through to the general failure text.
QString localizeChannelRewardError(const AppLocalizations &l10n, const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed == QLatin1String("telegram_account_required"))
        return bonusNeedsTelegramText(l10n);
    if (trimmed == QLatin1String("telegram_channel_subscription_required"))
        return bonusNeedsChannelText(l10n);
    return bonusFailedText(l10n);
}

// A known id takes precedence over the backend's title, so "sub-year" is named in the user's
// language even when a title is sent. The title is shown as received, whatever the language.
QString planDisplayName(const AppLocalizations &l10n, const QString &planId, const QString &backendTitle)
{
    const QString id = planId.trimmed();
    for (const auto &row : kPlanRows) {
        for (const char *rowId : row.ids) {
            if (id == QLatin1String(rowId))
                return row.name(l10n);
        }
    }
    // A title made up of spaces counts as missing. An unlisted id with the title " Family " gives
    // "Family"; with a blank title it gives the generic name below.
    const QString title = backendTitle.trimmed();
    if (!title.isEmpty())
        return title;
    return Tr4{"Subscription plan", "Тариф", "套餐", "باقة اشتراك"}(l10n);
}

} // namespace tavin
