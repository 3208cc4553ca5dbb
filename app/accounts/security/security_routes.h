#pragma once

// The account security routes (names in accounts/accounts_routes.h).

#include "accounts/accounts_routes.h"

namespace tavin {

// Registers the security sheet and the re-authentication dialog, and the
// sign-in flows' Telegram sheet and backup password dialog they push
// (idempotent).
void ensureSecurityRoutes();

} // namespace tavin
