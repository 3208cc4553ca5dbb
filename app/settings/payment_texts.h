#pragma once

// Texts of the billing screens that depend on backend data: failed payment
// operations, a failed claim of the channel-subscription bonus, plan names.

#include "settings/backend_error_texts.h"

#include <QString>

#include <optional>

namespace tavin {

// Rows of the tables below that the billing screens also show by themselves.
// The payment fallback, and the text of a payment that failed.
inline constexpr Tr4 paymentFailedText{"Could not process the payment. Try again.",
                                       "Не удалось обработать платёж. Попробуйте ещё раз.", "无法处理支付。请重试。",
                                       "تعذرت معالجة الدفع. حاول مرة أخرى."};
inline constexpr Tr4 promoCodeRequiredText{"Enter a promo code.", "Введите промокод.", "请输入优惠码。",
                                           "أدخل رمزا ترويجيا."};
// The channel-subscription bonus: Telegram is not linked, the channel is not
// subscribed, any other failure.
inline constexpr Tr4 bonusNeedsTelegramText{"Link or sign in with Telegram first.",
                                            "Сначала войдите или привяжите Telegram.", "请先绑定或使用 Telegram 登录。",
                                            "اربط Telegram أو سجل الدخول به أولا."};
inline constexpr Tr4 bonusNeedsChannelText{"Subscribe to Tavin News, then return and try again.",
                                           "Подпишитесь на Tavin News, затем вернитесь и попробуйте снова.",
                                           "请订阅 Tavin News，然后返回重试。",
                                           "اشترك في Tavin News، ثم ارجع وحاول مرة أخرى."};
inline constexpr Tr4 bonusFailedText{"Could not grant the 3-day bonus. Try again in a moment.",
                                     "Не получилось выдать бонус на 3 дня. Попробуйте ещё раз позже.",
                                     "无法领取 3 天奖励。请稍后重试。",
                                     "تعذر تطبيق مكافأة 3 أيام. حاول مرة أخرى بعد قليل."};

// The payment table, general table first.
std::optional<QString> localizePaymentErrorCodeTable(const AppLocalizations &l10n, const QString &code);
QString paymentFallbackText(const AppLocalizations &l10n);

// The text of an unsuccessful channel-subscription bonus claim; the general
// table is not consulted.
QString localizeChannelRewardError(const AppLocalizations &l10n, const QString &code);

// A plan's display name: the built-in name of a known plan id, else the
// trimmed backend title, else "Subscription plan".
QString planDisplayName(const AppLocalizations &l10n, const QString &planId, const QString &backendTitle);

template <typename Plan>
QString planDisplayNameOf(const AppLocalizations &l10n, const Plan &plan)
{
    return planDisplayName(l10n, plan.id, plan.name);
}

} // namespace tavin
