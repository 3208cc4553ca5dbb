#pragma once

// The billing area's route names and their registration.

#include <QLatin1String>

namespace tavin {

namespace billing_routes {

// The payment sheet (PaymentSheet.qml, property `sheet`, a PaymentSheetState).
inline constexpr QLatin1String payment{"billing.payment"};
// The transaction history sheet (TransactionHistoryScreen.qml, property
// `history`, a TransactionHistoryScreenState).
inline constexpr QLatin1String transactionHistory{"profile_transaction_history"};

} // namespace billing_routes

// Registers the billing sheets with the window's host; the frame calls it.
void registerBillingRoutes();

} // namespace tavin
