#pragma once

// The services the account page and the devices panel are made over: each
// one a test leaves empty is the process's (the session, the payment
// controller, the payment sheet's opener).

#include "billing/payment_sheet/payment_sheet.h"
#include "billing/payments/payment_controller.h"

#include "accounts/session/session_controller.h"

namespace tavin {

template <typename Services>
Services withProcessDefaults(Services services)
{
    if (!services.session)
        services.session = &SessionController::instance();
    if (!services.payments)
        services.payments = &PaymentController::instance();
    if (!services.paymentSheet)
        services.paymentSheet = [](UiHost &ui, PaymentSheet sheet) { return showPaymentSheet(ui, std::move(sheet)); };
    return services;
}

} // namespace tavin
