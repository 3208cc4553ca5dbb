#pragma once

#include "accounts/session/session_enums.h"

#include "usermanager.pb.h"

#include <QString>

namespace tavin {

// A sign-in refused by the account's device limit, kept until a device is
// removed (resolution), the session ends or a later refusal replaces it.
struct PendingDeviceLimit {
    QString deviceLimitTicket;
    usermanager::DeviceLimitState deviceLimitState;
    QString authMethod;
    QString identity;
    AuthGateStatus fallbackStatus = AuthGateStatus::unauthenticated;
    bool isReauthentication = false;
};

} // namespace tavin
