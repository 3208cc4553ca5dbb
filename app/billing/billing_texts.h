#pragma once

// Texts of the billing area, in the four languages.

#include "settings/shared_texts.h"
#include "settings/texts.h"

namespace tavin::billing_texts {

// Transaction titles and subtitles.
inline constexpr Tr4 topUp{"Top-up", "Пополнение", "充值", "شحن الرصيد"};
inline constexpr Tr4 debit{"Debit", "Списание", "扣款", "خصم"};
// A transaction's title and the account screen's section heading.
inline constexpr Tr4 subscription{"Subscription", "Подписка", "订阅", "الاشتراك"};
// A transaction's title and the label of the account's own code.
inline constexpr Tr4 promoCode{"Promo code", "Промокод", "优惠码", "الرمز الترويجي"};
inline constexpr Tr4 adjustment{"Adjustment", "Корректировка", "余额调整", "تسوية"};
inline constexpr Tr4 refund{"Refund", "Возврат", "退款", "استرداد"};
inline constexpr Tr4 transaction{"Transaction", "Операция", "交易", "معاملة"};
inline constexpr Tr4 accountTransaction{"Account transaction", "Операция по счёту", "账户交易", "معاملة في الحساب"};
// The service's name where a transaction names no provider.
inline constexpr Tr2 serviceName{"Tavin", "Тавин"};

// The top-up: the payment sheet's title and the account screen's button.
inline constexpr Tr4 topUpAccount{"Top up account", "Пополнить счёт", "充值账户", "شحن الحساب"};
// A payment refused for lack of funds (payment sheet, plans, account, home).
inline constexpr Tr4 notEnoughFunds{"Not enough funds in the account.", "Недостаточно средств на счёте.",
                                    "账户余额不足。", "الرصيد في الحساب غير كافٍ."};
// Asks to link Telegram: the referral card's title and button, the bonus offer's button.
inline constexpr const Tr4 &linkTelegram = shared_texts::linkTelegram;

} // namespace tavin::billing_texts
