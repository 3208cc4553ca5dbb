/*
 * Spells out the titles a billing transaction can carry, in English, Russian, Chinese and Arabic
 * in that order, and the service's name in English and Russian alone.
 */
#include "billing/billing_texts.h"

namespace tavin::billing_texts {

const Tr4 topUp{"Top-up", "Пополнение", "充值", "شحن الرصيد"};
const Tr4 debit{"Debit", "Списание", "扣款", "خصم"};
const Tr4 subscription{"Subscription", "Подписка", "订阅", "اشتراك"};
const Tr4 promoCode{"Promo code", "Промокод", "优惠码", "رمز ترويجي"};
const Tr4 adjustment{"Adjustment", "Корректировка", "余额调整", "تسوية"};
const Tr4 refund{"Refund", "Возврат", "退款", "استرداد"};
const Tr4 transaction{"Transaction", "Операция", "交易", "معاملة"};
const Tr4 accountTransaction{"Account transaction", "Операция по счёту", "账户交易", "معاملة في الحساب"};
const Tr2 serviceName{"Tavin", "Тавин"};

} // namespace tavin::billing_texts
