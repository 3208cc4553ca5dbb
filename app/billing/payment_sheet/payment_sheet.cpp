/*
 * Opens the payment sheet as a route and binds a PaymentSheetState to it. The state gets a closer
 * for that route, its step changes decide whether the sheet can be dismissed, and it is disposed
 * once the route has ended.
 */
#include "billing/payment_sheet/payment_sheet.h"

#include "billing/billing_routes.h"
#include "billing/payments/payment_controller.h"
#include "billing/payment_sheet/payment_sheet_state.h"

#include "ui/ui_host.h"

#include <QPointer>
#include <QQmlEngine>

namespace tavin {

QCoro::Task<> showPaymentSheet(UiHost &ui, PaymentSheet sheet)
{
    PaymentController &payments = sheet.paymentController ? *sheet.paymentController : PaymentController::instance();
    // Copied here, and the owner read below, before the sheet is moved into the state and can no
    // longer be relied on.
    std::function<void()> onClose = sheet.onClose;
    const RouteOptions options = RouteOptions::resizableSheet().ownedBy(sheet.owner);
    QPointer<PaymentSheetState> state = new PaymentSheetState(std::move(sheet), payments);
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);

    const RouteHandle route = ui.openWithState(billing_routes::payment, QStringLiteral("sheet"), state, options);
    // The sheet's buttons close this route, never whatever lies on top.
    UiHost *host = &ui;
    state->setCloser([host, route, onClose] {
        host->close(route);
        if (onClose)
            onClose();
    });
    // No Escape, outside tap or drag while a payment is being processed.
    QObject::connect(state, &PaymentSheetState::stepChanged, state, [host, route, state] {
        host->setDismissible(route, state->step() != PaymentSheetState::Step::loading);
    });

    co_await route.result();
    // The state may already have been deleted by the time the route ends.
    if (state)
        state->dispose();
}

} // namespace tavin
