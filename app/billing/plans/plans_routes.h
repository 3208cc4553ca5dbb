#pragma once

// The plans sheet's route (the account page itself is ui_routes::account, its
// security sheet accounts' accounts_routes::accountSecurity).

#include <QString>

namespace tavin::plans_routes {

inline const QString plansSheet = QStringLiteral("billing.plans");

} // namespace tavin::plans_routes
