// The payment sheet after a failed payment: the failure's own text, else the
// general one.
#include "billing/payment_sheet/payment_sheet_state.h"
#include "billing/payment_sheet/payment_sheet_texts.h"

namespace tavin {

void PaymentSheetState::addErrorStep(PaymentSheetView &view, const AppLocalizations &l) const
{
    view.errorText = m_error.isEmpty() ? payment_sheet_texts::paymentFailed.in(l) : m_error.text();
}

} // namespace tavin
