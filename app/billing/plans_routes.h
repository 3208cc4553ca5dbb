#pragma once

// Routes of the plans sheet and the account screen's sheets (the account
// page itself is ui_routes::account).

#include <QString>

namespace tavin::plans_routes {

inline const QString plansSheet = QStringLiteral("billing.plans");
inline const QString accountSecurity = QStringLiteral("billing.accountSecurity");

} // namespace tavin::plans_routes
