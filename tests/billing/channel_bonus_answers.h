#pragma once

// The answers of ClaimChannelSubscriptionReward as the session hands them on,
// each with the message both screens (the home and the account page) show
// for it and whether it counts as granted.

#include "settings/app_localizations.h"
#include "settings/payment_texts.h"

#include "usermanager.pb.h"

#include <QString>

#include <vector>

namespace tavin::test {

struct ChannelBonusCase {
    const char *name;
    usermanager::ClaimChannelSubscriptionRewardResponse answer;
    bool granted;
    QString text;
};

inline std::vector<ChannelBonusCase> channelBonusCases()
{
    const auto answer = [](bool success, bool claimed, bool extended, const char *code) {
        usermanager::ClaimChannelSubscriptionRewardResponse response;
        response.set_success(success);
        response.set_claimed(claimed);
        response.set_extended_existing_subscription(extended);
        response.set_error_code(code);
        return response;
    };
    const QString issued = QStringLiteral("The 3-day channel bonus has already been issued for this account.");
    return {
        {"trial", answer(true, true, false, ""), true, QStringLiteral("Trial bonus activated for 3 days.")},
        {"extended", answer(true, true, true, ""), true, QStringLiteral("Subscription extended by 3 days.")},
        {"issued before", answer(true, false, false, ""), true, issued},
        {"refused", answer(false, false, false, "channel_not_subscribed"), false,
         localizeChannelRewardError(currentAppLocalizations(), QStringLiteral("channel_not_subscribed"))},
    };
}

} // namespace tavin::test
