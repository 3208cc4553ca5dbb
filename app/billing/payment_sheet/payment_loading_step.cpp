// The payment sheet while a payment runs: the line saying what is paid how.
#include "billing/payment_sheet/payment_methods.h"
#include "billing/payment_sheet/payment_sheet_state.h"
#include "billing/payment_sheet/payment_sheet_texts.h"

namespace tavin {

// Built on every refresh, also before a payment runs, from the method and amount of that moment.
// Crypto is the fallback branch, so a new method without a branch of its own would show the crypto
// line.
void PaymentSheetState::addLoadingStep(PaymentSheetView &view, const AppLocalizations &l) const
{
    const QString sum = amount();
    if (m_method == payment_methods::stars)
        view.loadingLine = payment_sheet_texts::viaStarsLine.in(l).arg(sum);
    else if (m_method == payment_methods::card)
        view.loadingLine = payment_sheet_texts::byCardLine.in(l).arg(sum);
    else if (m_method == payment_methods::balance)
        view.loadingLine = payment_sheet_texts::fromBalanceLine.in(l).arg(sum, payment_sheet_texts::fromBalance.in(l));
    else
        view.loadingLine = payment_sheet_texts::viaCryptoLine.in(l).arg(sum, m_cryptoCurrency);
    // Set for Stars alone, as a flag beside the line above.
    view.preparingInvoiceShown = m_method == payment_methods::stars;
}

} // namespace tavin
