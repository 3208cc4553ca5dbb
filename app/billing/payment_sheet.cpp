/*
 * Completes at once as a coroutine and uses neither argument.
 */
#include "billing/payment_sheet.h"

#include "ui/ui_host.h"

namespace tavin {

QCoro::Task<> showPaymentSheet(UiHost &ui, PaymentSheet sheet)
{
    Q_UNUSED(ui);
    Q_UNUSED(sheet);
    co_return;
}

} // namespace tavin
