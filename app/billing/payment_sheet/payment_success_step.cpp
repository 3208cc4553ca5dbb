// The payment sheet after a payment: done, or pending with the link of this
// sheet's own deposit (and the launcher's failure to open it).
#include "billing/payment_sheet/payment_sheet_state.h"
#include "billing/payment_sheet/payment_sheet_texts.h"

#include <QUrl>

namespace tavin {

// Fills the success texts from the sheet's kind and the pending flag, which is worked out first
// because each branch chooses its wording by it.
void PaymentSheetState::addSuccessStep(PaymentSheetView &view, const AppLocalizations &l) const
{
    // The link and QR text count only when this sheet's deposit returned them.
    view.successPending = m_pending || !m_ownPaymentUrl.isEmpty() || !m_ownQrCode.isEmpty();
    const bool pending = view.successPending;
    switch (kind()) {
    case Kind::seat:
        view.successTitle =
            (pending ? payment_sheet_texts::seatPendingTitle : payment_sheet_texts::seatAddedTitle).in(l);
        view.successText = (pending ? payment_sheet_texts::seatPendingText : payment_sheet_texts::seatAddedText).in(l);
        break;
    // The title is the same for both outcomes, so the text alone tells them apart. The added text
    // names the package, so trafficPackage must be set for this kind.
    case Kind::package:
        view.successTitle = payment_sheet_texts::packagePaymentCreated.in(l);
        view.successText = pending
            ? payment_sheet_texts::packagePendingText.in(l)
            : payment_sheet_texts::packageAddedText.in(l).arg(localizedName(*m_sheet.trafficPackage, l));
        break;
    case Kind::topUp:
        view.successTitle = (pending ? payment_sheet_texts::paymentCreated : payment_sheet_texts::toppedUpTitle).in(l);
        view.successText =
            pending ? payment_sheet_texts::finishWithLink.in(l) : payment_sheet_texts::toppedUpText.in(l).arg(amount());
        break;
    case Kind::plan:
        view.successTitle =
            (pending ? payment_sheet_texts::planPendingTitle : payment_sheet_texts::planActivatedTitle).in(l);
        view.successText =
            (pending ? payment_sheet_texts::finishWithLink : payment_sheet_texts::planActivatedText).in(l);
        break;
    }
    // The link card does not depend on the kind. When only m_pending or a QR text makes the step
    // pending, linkUrl stays empty and no card shows.
    view.linkUrl = m_ownPaymentUrl;
    if (!m_ownPaymentUrl.isEmpty()) {
        // The parsed copy serves only to name the host; linkUrl keeps the text as received. A text
        // without a host, such as "pay/123", gets the fallback wording.
        const QUrl link(m_ownPaymentUrl.trimmed(), QUrl::StrictMode);
        view.linkHost =
            link.isValid() && !link.host().isEmpty() ? link.host() : payment_sheet_texts::paymentHostFallback.in(l);
        // The failure is remembered by link text, so a failure of another link does not mark this
        // one.
        if (m_failedLink == m_ownPaymentUrl)
            view.linkError = payment_sheet_texts::linkNotOpened.in(l);
    }
}

} // namespace tavin
