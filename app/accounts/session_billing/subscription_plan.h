#pragma once

#include "usermanager.pb.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace tavin {

// One plan offered for sale, made from the backend's SubscriptionInfo.
struct SubscriptionPlan {
    QString id;
    QString name;
    QString description;
    std::int64_t price = 0;
    int durationDays = 0;
    QString planMode;
    std::int64_t includedTrafficGb = 0;
    bool billable = false;

    bool operator==(const SubscriptionPlan &) const = default;
};

// The entries priced above 0 whose plan mode (trimmed, upper-cased) is
// "TAVIN_5G" and that are billable, in order.
QList<SubscriptionPlan>
subscriptionPlansFromProto(const google::protobuf::RepeatedPtrField<usermanager::SubscriptionInfo> &subscriptions);

} // namespace tavin
