/*
 * Picks the plans on sale out of the backend's subscription entries and copies them into
 * SubscriptionPlan values.
 */
#include "accounts/session_billing/subscription_plan.h"

namespace tavin {

QList<SubscriptionPlan>
subscriptionPlansFromProto(const google::protobuf::RepeatedPtrField<usermanager::SubscriptionInfo> &subscriptions)
{
    QList<SubscriptionPlan> plans;
    for (const auto &info : subscriptions) {
        // The normalized mode is used only for the test. An entry with the mode " tavin_5g "
        // passes, and its plan keeps that text as sent, so code that compares planMode has to
        // normalize it again.
        const QString mode = QString::fromStdString(info.plan_mode()).trimmed().toUpper();
        if (info.price() <= 0 || mode != QLatin1String("TAVIN_5G") || !info.billable())
            continue;
        plans.append(SubscriptionPlan{QString::fromStdString(info.id()), QString::fromStdString(info.name()),
                                      QString::fromStdString(info.description()), info.price(), info.duration_days(),
                                      QString::fromStdString(info.plan_mode()), info.included_traffic_gb(),
                                      info.billable()});
    }
    return plans;
}

} // namespace tavin
