/*
 * Offers QML the billing area's wording as read-only properties of one object. Each getter looks
 * its row up again on every read and keeps nothing, so when languageChanged is emitted the
 * bindings read the new language. The rows live in the namespaces of the included headers, and
 * here they share one flat list of names, which is why some properties carry a longer name than
 * their row. The traffic and referral texts come as nested values instead.
 */
#pragma once

// The QML face of the billing area's fixed texts: `import Tavin.Billing` gives
// the singleton BillingTexts (the plans sheet, the account screen's
// subscription section, the devices panel, the payment sheet and the transaction history),
// following the application language. Texts with values come in the states.

#include "billing/account/account_sections_texts_qml.h"
#include "billing/devices/devices_panel_texts.h"
#include "billing/payment_sheet/payment_sheet_texts.h"
#include "billing/plans/subscription_texts.h"
#include "billing/history/transaction_history_texts.h"

#include "accounts/security/security_texts.h"

#include "settings/texts_face.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// A new text needs three things that must agree: its row, a getter and a Q_PROPERTY whose READ
// names the getter. Without the NOTIFY signal, which comes from TextsFace, a binding would keep
// the old language after a switch. QML files use the property name, so renaming one breaks them
// without an error in the C++ build.
class BillingTexts : public TextsFace {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The devices panel.
    Q_PROPERTY(QString devicesTitle READ devicesTitle NOTIFY languageChanged)
    Q_PROPERTY(QString usedSeats READ usedSeats NOTIFY languageChanged)
    Q_PROPERTY(QString seatBalanceAttention READ seatBalanceAttention NOTIFY languageChanged)
    Q_PROPERTY(QString cancelSeat READ cancelSeat NOTIFY languageChanged)
    Q_PROPERTY(QString thisDevice READ thisDevice NOTIFY languageChanged)
    Q_PROPERTY(QString removeDevice READ removeDevice NOTIFY languageChanged)
    // Templates of the rows' accessible names: BillingTexts.removeNamedDevice.arg(title).
    Q_PROPERTY(QString removeNamedDevice READ removeNamedDevice NOTIFY languageChanged)
    Q_PROPERTY(QString cancelNamedSeat READ cancelNamedSeat NOTIFY languageChanged)
    Q_PROPERTY(QString unknownDevice READ unknownDevice NOTIFY languageChanged)
    Q_PROPERTY(QString seatsLocked READ seatsLocked NOTIFY languageChanged)
    Q_PROPERTY(QString addDeviceSeat READ addDeviceSeat NOTIFY languageChanged)
    Q_PROPERTY(QString choosePlanTitle READ choosePlanTitle NOTIFY languageChanged)
    Q_PROPERTY(QString subtitleWithOffer READ subtitleWithOffer NOTIFY languageChanged)
    Q_PROPERTY(QString subtitleContinue READ subtitleContinue NOTIFY languageChanged)
    Q_PROPERTY(QString plansLoadFailed READ plansLoadFailed NOTIFY languageChanged)
    Q_PROPERTY(QString dnsLeakNote READ dnsLeakNote NOTIFY languageChanged)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY languageChanged)
    Q_PROPERTY(QString offerText READ offerText NOTIFY languageChanged)
    Q_PROPERTY(QString openChannel READ openChannel NOTIFY languageChanged)
    Q_PROPERTY(QString getFreeDays READ getFreeDays NOTIFY languageChanged)
    Q_PROPERTY(QString linkTelegram READ linkTelegram NOTIFY languageChanged)
    Q_PROPERTY(QString close READ close NOTIFY languageChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY languageChanged)
    Q_PROPERTY(QString active READ active NOTIFY languageChanged)
    Q_PROPERTY(QString inactive READ inactive NOTIFY languageChanged)
    Q_PROPERTY(QString plan READ plan NOTIFY languageChanged)
    Q_PROPERTY(QString price READ price NOTIFY languageChanged)
    Q_PROPERTY(QString validUntil READ validUntil NOTIFY languageChanged)
    Q_PROPERTY(QString autoRenewal READ autoRenewal NOTIFY languageChanged)
    Q_PROPERTY(QString loadingStatus READ loadingStatus NOTIFY languageChanged)
    Q_PROPERTY(QString renewsAutomatically READ renewsAutomatically NOTIFY languageChanged)
    Q_PROPERTY(QString manualRenewal READ manualRenewal NOTIFY languageChanged)
    Q_PROPERTY(QString renewSubscription READ renewSubscription NOTIFY languageChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY languageChanged)
    Q_PROPERTY(QString subscriptionActive READ subscriptionActive NOTIFY languageChanged)
    Q_PROPERTY(QString subscriptionInactive READ subscriptionInactive NOTIFY languageChanged)
    Q_PROPERTY(QString buy READ buy NOTIFY languageChanged)
    Q_PROPERTY(QString topUpAccount READ topUpAccount NOTIFY languageChanged)
    Q_PROPERTY(QString back READ back NOTIFY languageChanged)
    Q_PROPERTY(QString security READ security NOTIFY languageChanged)
    Q_PROPERTY(QString accountBalance READ accountBalance NOTIFY languageChanged)
    Q_PROPERTY(QString balanceHistory READ balanceHistory NOTIFY languageChanged)
    Q_PROPERTY(QString openSecurity READ openSecurity NOTIFY languageChanged)
    Q_PROPERTY(QString telegramLinked READ telegramLinked NOTIFY languageChanged)
    Q_PROPERTY(QString telegramNotLinked READ telegramNotLinked NOTIFY languageChanged)
    Q_PROPERTY(QString emailNotAdded READ emailNotAdded NOTIFY languageChanged)
    Q_PROPERTY(QString loginSetUp READ loginSetUp NOTIFY languageChanged)
    Q_PROPERTY(QString loginNotSetUp READ loginNotSetUp NOTIFY languageChanged)
    // The security card's row labels, as the security sheet names them.
    Q_PROPERTY(QString telegramRow READ telegramRow NOTIFY languageChanged)
    Q_PROPERTY(QString emailRow READ emailRow NOTIFY languageChanged)
    Q_PROPERTY(QString loginRow READ loginRow NOTIFY languageChanged)
    Q_PROPERTY(QString sheetBack READ sheetBack NOTIFY languageChanged)
    Q_PROPERTY(QString enterAmount READ enterAmount NOTIFY languageChanged)
    Q_PROPERTY(QString paymentCurrency READ paymentCurrency NOTIFY languageChanged)
    Q_PROPERTY(QString starsNotice READ starsNotice NOTIFY languageChanged)
    Q_PROPERTY(QString processingPayment READ processingPayment NOTIFY languageChanged)
    Q_PROPERTY(QString preparingInvoice READ preparingInvoice NOTIFY languageChanged)
    Q_PROPERTY(QString openSecurePayment READ openSecurePayment NOTIFY languageChanged)
    Q_PROPERTY(QString done READ done NOTIFY languageChanged)
    Q_PROPERTY(QString paymentError READ paymentError NOTIFY languageChanged)
    Q_PROPERTY(QString closePayment READ closePayment NOTIFY languageChanged)
    Q_PROPERTY(QString tryAgain READ tryAgain NOTIFY languageChanged)
    Q_PROPERTY(QString telegramStars READ telegramStars NOTIFY languageChanged)
    Q_PROPERTY(QString telegramMustBeLinked READ telegramMustBeLinked NOTIFY languageChanged)
    Q_PROPERTY(QString openAccountSecurity READ openAccountSecurity NOTIFY languageChanged)
    Q_PROPERTY(QString historyTitle READ historyTitle NOTIFY languageChanged)
    Q_PROPERTY(QString historyRefresh READ historyRefresh NOTIFY languageChanged)
    Q_PROPERTY(QString historyEmpty READ historyEmpty NOTIFY languageChanged)
    // The account screen's traffic section and referral card.
    Q_PROPERTY(tavin::TrafficTextsView traffic READ traffic NOTIFY languageChanged)
    Q_PROPERTY(tavin::ReferralTextsView referral READ referral NOTIFY languageChanged)

public:
    using TextsFace::TextsFace;

    // Several namespaces have a row called title, so the panel's gets a prefix here, as
    // historyTitle does below.
    QString devicesTitle() const { return devices_panel_texts::title.in(l()); }
    QString usedSeats() const { return devices_panel_texts::usedSeats.in(l()); }
    // Reads balanceAttention; the property adds the seat to set it apart from the account balance
    // texts.
    QString seatBalanceAttention() const { return devices_panel_texts::balanceAttention.in(l()); }
    QString cancelSeat() const { return devices_panel_texts::cancelSeat.in(l()); }
    QString thisDevice() const { return devices_panel_texts::thisDevice.in(l()); }
    QString removeDevice() const { return devices_panel_texts::removeDevice.in(l()); }
    // Handed over with its placeholder still in it: QML has to call arg with the device's title,
    // or the marker itself ends up in the accessible name. removeDevice is the text without a
    // name.
    QString removeNamedDevice() const { return devices_panel_texts::removeNamedDevice.in(l()); }
    QString cancelNamedSeat() const { return devices_panel_texts::cancelNamedSeat.in(l()); }
    QString unknownDevice() const { return devices_panel_texts::unknownDevice.in(l()); }
    QString seatsLocked() const { return devices_panel_texts::seatsLocked.in(l()); }
    // The row is called addSeat; search for that name to find the wording.
    QString addDeviceSeat() const { return devices_panel_texts::addSeat.in(l()); }
    // From here to loginNotSetUp the rows come from subscription_texts, which serves both the
    // plans sheet and the account screen.
    QString choosePlanTitle() const { return subscription_texts::choosePlanTitle.in(l()); }
    // The object knows only the language, not the account, so both subtitles are offered and the
    // choice between them is made by whoever reads them.
    QString subtitleWithOffer() const { return subscription_texts::subtitleWithOffer.in(l()); }
    QString subtitleContinue() const { return subscription_texts::subtitleContinue.in(l()); }
    QString plansLoadFailed() const { return subscription_texts::plansLoadFailed.in(l()); }
    QString dnsLeakNote() const { return subscription_texts::dnsLeakNote.in(l()); }
    QString offerTitle() const { return subscription_texts::offerTitle.in(l()); }
    QString offerText() const { return subscription_texts::offerText.in(l()); }
    QString openChannel() const { return subscription_texts::openChannel.in(l()); }
    QString getFreeDays() const { return subscription_texts::getFreeDays.in(l()); }
    // billing_texts has a linkTelegram too, which the referral card uses. Check how
    // subscription_texts defines its row before changing either, or the two buttons may read
    // differently.
    QString linkTelegram() const { return subscription_texts::linkTelegram.in(l()); }
    // The payment sheet's closing text is a separate property, closePayment, with its own row.
    QString close() const { return subscription_texts::close.in(l()); }
    QString sectionTitle() const { return subscription_texts::sectionTitle.in(l()); }
    QString active() const { return subscription_texts::active.in(l()); }
    QString inactive() const { return subscription_texts::inactive.in(l()); }
    QString plan() const { return subscription_texts::plan.in(l()); }
    QString price() const { return subscription_texts::price.in(l()); }
    QString validUntil() const { return subscription_texts::validUntil.in(l()); }
    QString autoRenewal() const { return subscription_texts::autoRenewal.in(l()); }
    // Stands beside renewsAutomatically and manualRenewal because the renewal status is loaded on
    // its own: until it is known, neither of those two can be claimed.
    QString loadingStatus() const { return subscription_texts::loadingStatus.in(l()); }
    QString renewsAutomatically() const { return subscription_texts::renewsAutomatically.in(l()); }
    QString manualRenewal() const { return subscription_texts::manualRenewal.in(l()); }
    QString renewSubscription() const { return subscription_texts::renewSubscription.in(l()); }
    QString profile() const { return subscription_texts::profile.in(l()); }
    // A pair apart from active and inactive: those are other rows, so check both pairs when the
    // wording of the status changes.
    QString subscriptionActive() const { return subscription_texts::subscriptionActive.in(l()); }
    QString subscriptionInactive() const { return subscription_texts::subscriptionInactive.in(l()); }
    // The button text without a plan or package name. The one with a name, buyNamed, is filled in
    // by trafficSectionView and reaches QML as a finished value, so it has no property here.
    QString buy() const { return subscription_texts::buy.in(l()); }
    QString topUpAccount() const { return subscription_texts::topUpAccount.in(l()); }
    // Separate from sheetBack, which reads the payment sheet's row; the two can be worded
    // differently.
    QString back() const { return subscription_texts::back.in(l()); }
    QString security() const { return subscription_texts::security.in(l()); }
    QString accountBalance() const { return subscription_texts::accountBalance.in(l()); }
    // The row is just history. The longer name keeps it apart from historyTitle, historyRefresh
    // and historyEmpty, which come from the history sheet's own texts.
    QString balanceHistory() const { return subscription_texts::history.in(l()); }
    QString openSecurity() const { return subscription_texts::openSecurity.in(l()); }
    // The five status rows from here on name no subject, so the property name adds it. Keep each
    // to its own line of the card: in Russian and Arabic the ending follows the subject's gender,
    // and a text borrowed from another line may not agree.
    QString telegramLinked() const { return subscription_texts::linked.in(l()); }
    QString telegramNotLinked() const { return subscription_texts::notLinked.in(l()); }
    // An added email has no matching property here, so QML needs another value to show in that
    // case.
    QString emailNotAdded() const { return subscription_texts::notAdded.in(l()); }
    QString loginSetUp() const { return subscription_texts::setUp.in(l()); }
    QString loginNotSetUp() const { return subscription_texts::notSetUp.in(l()); }
    // These three labels are read from the accounts area's own rows, so a new wording there
    // reaches the card without a change here.
    QString telegramRow() const { return security_texts::telegramTitle.in(l()); }
    QString emailRow() const { return security_texts::emailTitle.in(l()); }
    QString loginRow() const { return security_texts::loginTitle.in(l()); }
    // From here to openAccountSecurity the rows are the payment sheet's.
    QString sheetBack() const { return payment_sheet_texts::back.in(l()); }
    QString enterAmount() const { return payment_sheet_texts::enterAmount.in(l()); }
    QString paymentCurrency() const { return payment_sheet_texts::paymentCurrency.in(l()); }
    QString starsNotice() const { return payment_sheet_texts::starsNotice.in(l()); }
    QString processingPayment() const { return payment_sheet_texts::processingPayment.in(l()); }
    QString preparingInvoice() const { return payment_sheet_texts::preparingInvoice.in(l()); }
    QString openSecurePayment() const { return payment_sheet_texts::openSecurePayment.in(l()); }
    QString done() const { return payment_sheet_texts::done.in(l()); }
    QString paymentError() const { return payment_sheet_texts::paymentError.in(l()); }
    QString closePayment() const { return payment_sheet_texts::closePayment.in(l()); }
    QString tryAgain() const { return payment_sheet_texts::tryAgain.in(l()); }
    QString telegramStars() const { return payment_sheet_texts::telegramStars.in(l()); }
    QString telegramMustBeLinked() const { return payment_sheet_texts::telegramMustBeLinked.in(l()); }
    // Not the same row as openSecurity, which comes from subscription_texts.
    QString openAccountSecurity() const { return payment_sheet_texts::openAccountSecurity.in(l()); }
    QString historyTitle() const { return history_texts::title.in(l()); }
    QString historyRefresh() const { return history_texts::refresh.in(l()); }
    QString historyEmpty() const { return history_texts::empty.in(l()); }
    // Built whole on every read, even if QML wants a single field. Nesting also avoids a clash:
    // traffic_texts and referral_texts both have a title, and this object's flat list could hold
    // only one.
    TrafficTextsView traffic() const { return TrafficTextsView::in(l()); }
    // Follows the same signal as traffic, so the card changes language in step with the rest.
    ReferralTextsView referral() const { return ReferralTextsView::in(l()); }
};

} // namespace tavin
