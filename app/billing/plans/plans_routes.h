#pragma once

// The plans sheet's route (the account page itself is ui_routes::account, its
// security sheet accounts' kAccountSecuritySheetRoute).

#include <QString>

namespace tavin::plans_routes {

inline const QString plansSheet = QStringLiteral("billing.plans");

} // namespace tavin::plans_routes
