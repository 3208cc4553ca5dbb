#pragma once

// Texts of the billing area, in the four languages.

#include "settings/texts.h"

namespace tavin::billing_texts {

// Transaction titles and subtitles.
inline constexpr Tr4 topUp{"Top-up", "Пополнение", "充值", "شحن الرصيد"};
inline constexpr Tr4 debit{"Debit", "Списание", "扣款", "خصم"};
inline constexpr Tr4 subscription{"Subscription", "Подписка", "订阅", "اشتراك"};
inline constexpr Tr4 promoCode{"Promo code", "Промокод", "优惠码", "رمز ترويجي"};
inline constexpr Tr4 adjustment{"Adjustment", "Корректировка", "余额调整", "تسوية"};
inline constexpr Tr4 refund{"Refund", "Возврат", "退款", "استرداد"};
inline constexpr Tr4 transaction{"Transaction", "Операция", "交易", "معاملة"};
inline constexpr Tr4 accountTransaction{"Account transaction", "Операция по счёту", "账户交易", "معاملة في الحساب"};
// The service's name where a transaction names no provider.
inline constexpr Tr2 serviceName{"Tavin", "Тавин"};

} // namespace tavin::billing_texts
