#include "billing/payments/payment_records.h"

namespace tavin {

namespace {

QString text(const std::string &value) { return QString::fromStdString(value); }

QStringList texts(const google::protobuf::RepeatedPtrField<std::string> &values)
{
    QStringList list;
    list.reserve(values.size());
    for (const auto &value : values)
        list.append(text(value));
    return list;
}

} // namespace

PaymentMethod paymentMethodFromProto(const paymentgateway::PaymentMethodInfo &info)
{
    return PaymentMethod(text(info.provider()), text(info.kind()), text(info.display_name()), texts(info.currencies()),
                         texts(info.channels()), info.active());
}

Deposit depositFromProto(const paymentgateway::DepositInfo &info)
{
    return Deposit(text(info.deposit_id()), text(info.status()), text(info.amount_requested_rub()),
                   info.created_at_unix());
}

AccountTransaction accountTransactionFromProto(const paymentgateway::AccountTransactionInfo &info)
{
    return AccountTransaction(text(info.kind()), text(info.amount_rub()), text(info.amount_usd()), text(info.provider()),
                              text(info.reason()), info.created_at_unix());
}

PromoCodeResult promoCodeResultFromResponse(const paymentgateway::ApplyPromoCodeResponse &response)
{
    return PromoCodeResult(response.already_redeemed(), text(response.amount_rub()));
}

} // namespace tavin
