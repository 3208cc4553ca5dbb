#pragma once

// The billing area's route names and their registration (the account page is
// ui_routes::account, which other areas open too; its security sheet is the
// accounts area's own).

#include <QLatin1String>

namespace tavin {

namespace billing_routes {

// The payment sheet (PaymentSheet.qml, property `sheet`, a PaymentSheetState).
inline constexpr QLatin1String payment{"billing.payment"};
// The transaction history sheet (TransactionHistoryScreen.qml, property
// `history`, a TransactionHistoryScreenState).
inline constexpr QLatin1String transactionHistory{"billing.transactionHistory"};
// The subscription plans sheet (SubscriptionPlansSheet.qml, property `sheet`,
// a SubscriptionPlansSheetState).
inline constexpr QLatin1String plansSheet{"billing.plansSheet"};

} // namespace billing_routes

// Registers the billing sheets and the account page with the window's host;
// the frame calls it at start-up.
void registerBillingRoutes();

} // namespace tavin
