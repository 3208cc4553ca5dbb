/*
 * Turns payment gateway messages into value records, one free function per record. Texts pass
 * through fromStd, while numbers and flags are taken as they are, so no amount is parsed and no
 * status is checked here.
 */
#include "billing/payments/payment_records.h"

#include "core/json_readers.h"

namespace tavin {

namespace {

// Keeps the order of the repeated field, duplicates included; an empty field gives an empty list.
QStringList texts(const google::protobuf::RepeatedPtrField<std::string> &values)
{
    QStringList list;
    list.reserve(values.size());
    for (const auto &value : values)
        list.append(fromStd(value));
    return list;
}

} // namespace

PaymentMethod paymentMethodFromProto(const paymentgateway::PaymentMethodInfo &info)
{
    // The constructor takes currencies before channels; both are lists of the same type, so
    // swapping them would still compile.
    return PaymentMethod(fromStd(info.provider()), fromStd(info.kind()), fromStd(info.display_name()),
                         texts(info.currencies()), texts(info.channels()), info.active());
}

Deposit depositFromProto(const paymentgateway::DepositInfo &info)
{
    return Deposit(fromStd(info.deposit_id()), fromStd(info.status()), fromStd(info.amount_requested_rub()),
                   info.created_at_unix());
}

AccountTransaction accountTransactionFromProto(const paymentgateway::AccountTransactionInfo &info)
{
    return AccountTransaction(fromStd(info.kind()), fromStd(info.amount_rub()), fromStd(info.amount_usd()),
                              fromStd(info.provider()), fromStd(info.reason()), info.created_at_unix());
}

PromoCodeResult promoCodeResultFromResponse(const paymentgateway::ApplyPromoCodeResponse &response)
{
    return PromoCodeResult(response.already_redeemed(), fromStd(response.amount_rub()));
}

} // namespace tavin
