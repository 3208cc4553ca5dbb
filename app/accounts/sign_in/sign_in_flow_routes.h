#pragma once

// The sign-in flows' routes (names in accounts/accounts_routes.h).

#include "accounts/accounts_routes.h"

namespace tavin {

// Registers the Telegram sheet, the device-limit dialog and the backup
// password dialog (idempotent).
void ensureSignInFlowRoutes();

} // namespace tavin
