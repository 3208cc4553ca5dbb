/*
 * Drives the payment sheet from choosing a method through the form and loading to success or
 * error. A deposit goes out through the payment controller and comes back as flow-state changes,
 * which onFlowStateChanged follows once this sheet has submitted; a balance payment runs a
 * callback and sets the steps itself. Changes end in refreshView, which rebuilds the whole view
 * and announces it only if it differs. After dispose the handlers do nothing, and coroutines that
 * waited check that the state still exists before using its members.
 */
#include "billing/payment_sheet/payment_sheet_state.h"

#include "billing/payments/billing_failures.h"
#include "billing/payments/money_formats.h"
#include "ui/next_frame.h"
#include "billing/payment_sheet/payment_sheet_texts.h"
#include "billing/payment_sheet/payment_methods.h"

#include "accounts/telegram/telegram_links.h"
#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"
#include "settings/link_launcher.h"
#include "settings/payment_texts.h"

#include <QQuickWindow>
#include <QRegularExpression>

namespace tavin {

namespace {

const QString seatPurpose = QStringLiteral("extra_device_seat");

// Brings a whole price into the same form as a typed amount.
QString wholeRubles(std::int64_t value) { return normalizeMoneyAmount(QString::number(value)); }

// The default opener. It holds the link by value, so the link lasts as long as the launch.
QCoro::Task<bool> launchPaymentLink(QUrl link) { co_return co_await openUriExternally(link, paymentLinkSchemes()); }

} // namespace

// The language is the part before the first separator: "en_US" gives "en". English prefers the
// English name and other languages the local one; if the preferred name is blank the other stands
// in, and the package id comes last.
QString localizedName(const TrafficPackage &package, const AppLocalizations &l10n)
{
    const QString language = l10n.localeName().replace(u'_', u'-').section(u'-', 0, 0).toLower();
    const QString english = package.displayNameEn.trimmed();
    const QString local = package.displayName.trimmed();
    if (language == QLatin1String("en") && !english.isEmpty())
        return english;
    if (!local.isEmpty())
        return local;
    if (!english.isEmpty())
        return english;
    return package.packageId;
}

bool isTelegramStarsMethod(const PaymentMethod &method)
{
    // Any of these fields may reveal the method, so they are searched as one text. The blank
    // between them keeps neighbouring words apart, which the whole-word test below relies on.
    QStringList parts{method.provider(), method.kind(), method.displayName()};
    parts += method.currencies();
    parts += method.channels();
    const QString text = parts.join(u' ').toLower();
    if (text.contains(QLatin1String("telegram_stars")) || text.contains(QLatin1String("telegram stars"))
        || text.contains(QLatin1String("stars")))
        return true;
    // "xtr" only as a word of its own: "Extra card" is no Stars method.
    static const QRegularExpression xtr(QStringLiteral("(^|[^\\p{L}\\p{N}])xtr($|[^\\p{L}\\p{N}])"));
    return xtr.match(text).hasMatch();
}

bool isOpenablePaymentLink(const QUrl &link)
{
    if (!isLaunchableLink(link, paymentLinkSchemes()))
        return false;
    // Only tg links are narrowed down further, by their host; the other launchable schemes pass
    // with any host.
    if (link.scheme().compare(QLatin1String("tg"), Qt::CaseInsensitive) != 0)
        return true;
    const QString host = link.host().toLower();
    return host == QLatin1String("invoice") || host == QLatin1String("resolve");
}

PaymentSheetState::PaymentSheetState(PaymentSheet sheet, PaymentController &payments, QObject *parent)
    : QObject(parent), m_sheet(std::move(sheet)), m_payments(&payments), m_openLink(launchPaymentLink)
{
    prepare();
}

PaymentSheetState::~PaymentSheetState() = default;

// The first amount found wins: the package's price, then a preset that is not blank, then a plan's
// price above 0. With none of them the field keeps its initial value.
void PaymentSheetState::prepare()
{
    if (m_sheet.trafficPackage)
        m_amountField = wholeRubles(m_sheet.trafficPackage->priceRub);
    else if (m_sheet.presetAmount && !m_sheet.presetAmount->trimmed().isEmpty())
        m_amountField = normalizeMoneyAmount(*m_sheet.presetAmount);
    else if (m_sheet.plan && m_sheet.plan->price > 0)
        m_amountField = wholeRubles(m_sheet.plan->price);

    m_cryptoCurrencies = m_payments->cryptoCurrencies();
    // A placeholder for an empty list; chooseMethod refuses crypto in that case.
    m_cryptoCurrency = m_cryptoCurrencies.isEmpty() ? QStringLiteral("BTC") : m_cryptoCurrencies.first();

    connect(m_payments, &PaymentController::flowStateChanged, this, &PaymentSheetState::onFlowStateChanged);
    connect(m_payments, &PaymentController::cryptoCurrenciesChanged, this,
            &PaymentSheetState::onCryptoCurrenciesChanged);
    connect(m_payments, &PaymentController::paymentMethodsChanged, this, &PaymentSheetState::refreshView);
    // Kept so that dispose can cut it; this connection does not come from the controller.
    m_languageConnection = onLanguageChange(this, [this] { refreshView(); });
    refreshView();
}

void PaymentSheetState::dispose()
{
    // Turns refreshView and the input handlers into no-ops.
    m_shown = false;
    // Until its deferred deletion the state may outlive the controller: it
    // reads nothing from it any more.
    disconnect(m_payments, nullptr, this, nullptr);
    disconnect(m_languageConnection);
}

QQuickWindow *PaymentSheetState::window() const { return m_window.data(); }

// The window whose next frame is awaited before a Stars invoice opens.
void PaymentSheetState::setWindow(QQuickWindow *window)
{
    setIfChanged(this, m_window, window, &PaymentSheetState::windowChanged);
}

void PaymentSheetState::setAmountField(const QString &text)
{
    // The button label, the selected chip and the texts naming the sum depend on the field, so a
    // real change rebuilds the view.
    if (setIfChanged(this, m_amountField, text, &PaymentSheetState::amountFieldChanged))
        refreshView();
}

void PaymentSheetState::setStep(Step step)
{
    // Setting the current step again still refreshes, since the error text or the pending flag may
    // have changed, but it does not signal.
    const bool changed = m_step != step;
    m_step = step;
    // The view first: a listener of the step reads the step's texts.
    refreshView();
    if (changed)
        emit stepChanged();
}

// The seat purpose outranks a package, and a package outranks a plan. Package and plan are
// returned only when the matching optional is filled, which headerTitle relies on.
PaymentSheetState::Kind PaymentSheetState::kind() const
{
    if (m_sheet.purpose.trimmed() == seatPurpose)
        return Kind::seat;
    if (m_sheet.trafficPackage)
        return Kind::package;
    if (m_sheet.plan)
        return Kind::plan;
    return Kind::topUp;
}

// A plan's price only prefills the field and does not make the amount fixed.
bool PaymentSheetState::hasFixedAmount() const
{
    return m_sheet.trafficPackage || (m_sheet.presetAmount && !m_sheet.presetAmount->trimmed().isEmpty());
}

QString PaymentSheetState::amount() const { return normalizeMoneyAmount(m_amountField.trimmed()); }

// Text that is not a number converts to 0, which disables the button and stops submit.
double PaymentSheetState::amountValue() const { return amount().toDouble(); }

bool PaymentSheetState::starsAvailable() const
{
    for (const PaymentMethod &method : m_payments->paymentMethods()) {
        if (method.active() && isTelegramStarsMethod(method))
            return true;
    }
    return false;
}

// The general callback is enough for whatever is bought; the plan callback needs a plan to go with
// it.
bool PaymentSheetState::canPayFromBalance() const
{
    return bool(m_sheet.onPayFromBalance) || (m_sheet.plan && m_sheet.onPayPlanFromBalance);
}

void PaymentSheetState::onFlowStateChanged()
{
    // Other users of the controller can move its flow as well, so changes count only after this
    // sheet's own submit.
    if (!m_shown || !m_ownDeposit)
        return;
    switch (m_payments->flowState()) {
    case PaymentFlowState::submitting:
        m_pending = false;
        setStep(Step::loading);
        break;
    case PaymentFlowState::awaitingPayment:
    case PaymentFlowState::success: {
        const bool awaiting = m_payments->flowState() == PaymentFlowState::awaitingPayment;
        // Copied into the state, so the sheet keeps showing its own link and code whatever the
        // controller holds later.
        m_ownPaymentUrl = m_payments->paymentUrl().value_or(QString());
        m_ownQrCode = m_payments->qrCode().value_or(QString());
        // Set before the step, because setStep rebuilds the view and the title depends on this
        // flag.
        m_pending = awaiting;
        setStep(Step::success);
        // Only a Stars invoice opens by itself; other links wait for tapPaymentLink.
        if (awaiting && m_method == payment_methods::stars)
            spawnLogged(openLinkAfterNextFrame(), QStringLiteral("Opening the Telegram Stars invoice"));
        break;
    }
    case PaymentFlowState::error:
    case PaymentFlowState::insufficientFunds: {
        const std::optional<QString> &error = m_payments->error();
        // The controller's own text comes first; without one, the flow state picks between missing
        // funds and a general failure.
        if (error)
            m_error.assign(LiveText(*error));
        else
            m_error.assign(LiveText(m_payments->flowState() == PaymentFlowState::insufficientFunds
                                        ? payment_sheet_texts::notEnoughFunds
                                        : payment_sheet_texts::paymentFailed));
        setStep(Step::error);
        break;
    }
    // The step stays as it is; submit deals with a deposit that ended without a result.
    case PaymentFlowState::idle: break;
    }
}

// Keeps the chosen currency while it is still listed. With "ETH" chosen and a new list of "BTC,
// LTC", the choice becomes "BTC".
void PaymentSheetState::onCryptoCurrenciesChanged()
{
    if (!m_shown)
        return;
    m_cryptoCurrencies = m_payments->cryptoCurrencies();
    if (m_cryptoCurrencies.isEmpty())
        m_cryptoCurrency = QStringLiteral("BTC");
    else if (!m_cryptoCurrencies.contains(m_cryptoCurrency))
        m_cryptoCurrency = m_cryptoCurrencies.first();
    refreshView();
}

QString PaymentSheetState::errorText() const { return m_error.text(); }

void PaymentSheetState::chooseMethod(const QString &method)
{
    if (!m_shown || m_step != Step::method)
        return;
    // Checked again at the moment of choosing, since the offer may have changed after the tiles
    // were built. The balance is not among the accepted methods; payFromBalance handles it.
    const bool offered = (method == payment_methods::card && m_sheet.cardEnabled)
        || (method == payment_methods::crypto && !m_cryptoCurrencies.isEmpty())
        || (method == payment_methods::stars && starsAvailable() && m_sheet.telegramAvailable);
    if (!offered)
        return;
    m_method = method;
    setStep(Step::form);
}

void PaymentSheetState::back()
{
    if (m_shown && m_step == Step::form)
        setStep(Step::method);
}

// A fixed amount cannot be replaced by a chip.
void PaymentSheetState::choosePreset(int rubles)
{
    if (m_shown && !hasFixedAmount())
        setAmountField(QString::number(rubles));
}

void PaymentSheetState::chooseCryptoCurrency(const QString &code)
{
    if (!m_shown || !m_cryptoCurrencies.contains(code) || m_cryptoCurrency == code)
        return;
    m_cryptoCurrency = code;
    refreshView();
}

void PaymentSheetState::tryAgain()
{
    if (!m_shown || m_step != Step::error)
        return;
    // After a failed balance payment the form would start a card payment
    // (even on a sheet without the card): back to the methods instead.
    setStep(m_method == payment_methods::balance ? Step::method : Step::form);
}

// Refused while a payment is loading. Otherwise it returns the state to its beginning, resets the
// controller's flow and only then closes the route.
void PaymentSheetState::close()
{
    if (!m_shown || m_step == Step::loading)
        return;
    m_method = payment_methods::card;
    m_error.assign(LiveText());
    m_pending = false;
    m_lastOpenedPaymentLink.reset();
    if (!m_cryptoCurrencies.isEmpty())
        m_cryptoCurrency = m_cryptoCurrencies.first();
    // Cleared before resetFlow, so that the flow change it causes is no longer followed by this
    // sheet.
    m_ownDeposit = false;
    m_ownPaymentUrl.clear();
    m_ownQrCode.clear();
    setStep(Step::method);
    m_payments->resetFlow();
    if (m_closer)
        m_closer();
}

void PaymentSheetState::linkTelegram()
{
    if (m_shown && m_sheet.onLinkTelegram)
        spawnLogged(m_sheet.onLinkTelegram(), QStringLiteral("Linking Telegram"));
}

// Starts the payment without waiting for it; the checks in submit decide whether anything happens.
void PaymentSheetState::tapSubmit() { spawnLogged(submit(), QStringLiteral("Payment")); }

void PaymentSheetState::tapBalance() { spawnLogged(payFromBalance(), QStringLiteral("Payment from the balance")); }

void PaymentSheetState::tapPaymentLink()
{
    if (!m_shown || m_ownPaymentUrl.isEmpty())
        return;
    spawnLogged(openTappedLink(m_ownPaymentUrl, m_method == payment_methods::stars),
                QStringLiteral("Opening the payment link"));
}

// The address is held by value, because it is still needed for the log and the note after the
// wait, when the member may have changed.
QCoro::Task<> PaymentSheetState::openTappedLink(QString url, bool telegramStars)
{
    QPointer<PaymentSheetState> self(this);
    // Captures a failure as a value, so that it can be logged and noted like a refused launch.
    Outcome<bool> outcome = co_await outcomeOf(openPaymentLink(url, telegramStars));
    if (!self)
        co_return;
    if (outcome.failure)
        logError(QString::fromUtf8(payment_sheet_texts::couldNotOpenLink) + linkForLog(url) + QStringLiteral(": "),
                 outcome.failure);
    noteLinkOpened(url, !outcome.failure && outcome.value.value_or(false));
}

void PaymentSheetState::noteLinkOpened(const QString &url, bool opened)
{
    // Nothing to do when the link opened and was not marked as failed, or failed and is already
    // marked. Otherwise the mark is set or cleared and the view follows.
    if (opened == (m_failedLink != url))
        return;
    m_failedLink = opened ? QString() : url;
    refreshView();
}

// Checks the amount, picks the controller call that fits the purchase and the method, and waits
// for it. The steps in between come from onFlowStateChanged, not from here.
QCoro::Task<> PaymentSheetState::submit()
{
    // One deposit of this sheet at a time: the form stays until "submitting" replaces it.
    if (!m_shown || m_depositRunning)
        co_return;
    const QString trimmed = m_amountField.trimmed();
    if (trimmed.isEmpty() || amountValue() <= 0)
        co_return;
    const QString sum = amount();
    // Writes the normalized amount back, so the field shows the sum that is sent.
    setAmountField(sum);

    const QString purpose = m_sheet.purpose.trimmed();
    const bool stars = m_method == payment_methods::stars;
    const bool crypto = m_method == payment_methods::crypto;
    const std::optional<QString> cryptoOption = crypto ? std::optional<QString>(m_cryptoCurrency) : std::nullopt;
    PaymentController *payments = m_payments;
    // Each variant captures copies of local values and none of them this state, so a running call
    // does not depend on the sheet.
    std::function<QCoro::Task<>()> start;
    // The order decides: a package, then a plan, whatever the method; after them Stars, crypto and
    // card. A card payment with a purpose goes through startDeposit with that purpose, while a
    // plain card top-up uses startFiatDeposit.
    if (m_sheet.trafficPackage) {
        TrafficPackage package = *m_sheet.trafficPackage;
        start = [=] { return payments->startTrafficPackageDeposit(cryptoOption, package, stars); };
    } else if (m_sheet.plan) {
        const QString planId = m_sheet.plan->id;
        start = [=] { return payments->startDeposit(sum, purpose, planId, stars, cryptoOption); };
    } else if (stars) {
        start = [=] { return payments->startDeposit(sum, purpose, QString(), true); };
    } else if (crypto) {
        // The list may have become empty after crypto was chosen. Returning here leaves the flags
        // below untouched.
        if (m_cryptoCurrencies.isEmpty())
            co_return;
        const QString currency = m_cryptoCurrency;
        if (!purpose.isEmpty())
            start = [=] { return payments->startDeposit(sum, purpose, QString(), false, currency); };
        else
            start = [=] { return payments->startCryptoDeposit(sum, currency); };
    } else if (!purpose.isEmpty()) {
        start = [=] { return payments->startDeposit(sum, purpose, QString()); };
    } else {
        start = [=] { return payments->startFiatDeposit(sum); };
    }

    // Both flags are set before the call, because the flow may change while it is still starting;
    // without the first, that change would be ignored.
    m_ownDeposit = true;
    m_depositRunning = true;
    m_ownPaymentUrl.clear();
    m_ownQrCode.clear();
    QPointer<PaymentSheetState> self(this);
    co_await start();
    if (!self)
        co_return;
    // The balance is excepted below because a balance payment may have set the loading step in the
    // meantime, and it leaves that step by itself.
    m_depositRunning = false;
    // A deposit that ended without a result (its answer dropped after a reset
    // or a sign-out) would leave the sheet on the loading step it cannot leave.
    if (m_shown && m_step == Step::loading && m_method != payment_methods::balance)
        setStep(Step::form);
}

// Works from the method step only, so once loading is set a second tap does nothing.
QCoro::Task<> PaymentSheetState::payFromBalance()
{
    if (!m_shown || !canPayFromBalance() || m_step != Step::method)
        co_return;
    // Refills the field with the price, which may have been edited on the form, so that the
    // loading line names the right sum. The package is handled first, so a fixed amount in the
    // next branch means the preset is filled.
    if (m_sheet.trafficPackage)
        setAmountField(wholeRubles(m_sheet.trafficPackage->priceRub));
    else if (hasFixedAmount())
        setAmountField(normalizeMoneyAmount(*m_sheet.presetAmount));
    else if (m_sheet.plan)
        setAmountField(wholeRubles(m_sheet.plan->price));
    m_method = payment_methods::balance;
    m_error.assign(LiveText());
    m_pending = false;
    m_ownPaymentUrl.clear();
    m_ownQrCode.clear();
    setStep(Step::loading);

    std::function<QCoro::Task<bool>()> purchase = m_sheet.onPayFromBalance;
    // Without the general callback, canPayFromBalance has made sure that both the plan and its
    // callback exist.
    if (!purchase) {
        const SubscriptionPlan plan = *m_sheet.plan;
        const auto payPlan = m_sheet.onPayPlanFromBalance;
        purchase = [payPlan, plan] { return payPlan(plan); };
    }
    QPointer<PaymentSheetState> self(this);
    Outcome<bool> outcome = co_await outcomeOf(purchase());
    if (!self || !m_shown)
        co_return;
    // Three endings: a failure shows its text, true leads to success, and false returns to the
    // methods without a message.
    if (outcome.failure) {
        m_error.assign(LiveText(billingFailureText(outcome.failure)));
        setStep(Step::error);
    } else if (outcome.value.value_or(false)) {
        m_pending = false;
        setStep(Step::success);
    } else {
        setStep(Step::method);
    }
}

// Returns whether an opener took the link. It uses only local copies after each wait, so it can
// finish even if the state is gone.
QCoro::Task<bool> PaymentSheetState::openPaymentLink(QString url, bool telegramStars)
{
    const LinkOpener open = m_openLink;
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    // A link that does not parse strictly or has no scheme is refused before any opener sees it.
    if (!parsed.isValid() || parsed.isRelative())
        co_return false;
    if (telegramStars) {
        // A link without a native form stands for itself here.
        const QUrl native = telegramWebLinkToNative(parsed).value_or(parsed);
        if (isOpenablePaymentLink(native)) {
            const bool opened = co_await open(native);
            if (opened)
                co_return true;
        }
        // No handler for the native form: the link as received.
        if (native == parsed || !isOpenablePaymentLink(parsed))
            co_return false;
    } else if (!isOpenablePaymentLink(parsed)) {
        co_return false;
    }
    co_return co_await open(parsed);
}

QCoro::Task<> PaymentSheetState::openPaymentLinkOnce()
{
    const QString url = m_ownPaymentUrl;
    if (!m_shown || url.isEmpty() || m_lastOpenedPaymentLink == url)
        co_return;
    // Remembered before the wait, so that a second awaitingPayment arriving meanwhile does not
    // open the same link again.
    m_lastOpenedPaymentLink = url;
    QPointer<PaymentSheetState> self(this);
    Outcome<bool> outcome = co_await outcomeOf(openPaymentLink(url, true));
    if (!self)
        co_return;
    noteLinkOpened(url, !outcome.failure && outcome.value.value_or(false));
    if (outcome.failure || !outcome.value.value_or(false)) {
        // Forgotten, so the next awaitingPayment with this link tries again.
        if (m_lastOpenedPaymentLink == url)
            m_lastOpenedPaymentLink.reset();
        if (outcome.failure)
            logError(QString::fromUtf8(payment_sheet_texts::couldNotOpenLink) + linkForLog(url) + QStringLiteral(": "),
                     outcome.failure);
        else
            logLine(QString::fromUtf8(payment_sheet_texts::couldNotOpenLink) + linkForLog(url));
    }
}

QCoro::Task<> PaymentSheetState::openLinkAfterNextFrame()
{
    QPointer<PaymentSheetState> self(this);
    // A frame source that has been set replaces waiting for the real window. The copy keeps it
    // alive during the wait.
    if (m_nextFrame) {
        const NextFrame nextFrame = m_nextFrame;
        co_await nextFrame();
    } else {
        co_await nextFrameOf(m_window);
    }
    // The sheet may have closed during that frame, and then nothing should open.
    if (!self || !m_shown)
        co_return;
    co_await openPaymentLinkOnce();
}

void PaymentSheetState::refreshView()
{
    // Building the view reads the controller's payment methods, which must not happen after
    // dispose.
    if (!m_shown)
        return;
    const AppLocalizations &l = currentAppLocalizations();
    PaymentSheetView view;
    view.step = int(m_step);
    view.title = headerTitle(l);
    view.closable = m_step != Step::loading;
    // Every step's part, so a change of step finds its texts ready.
    addMethodStep(view, l);
    addFormStep(view, l);
    addLoadingStep(view, l);
    addSuccessStep(view, l);
    addErrorStep(view, l);
    // An unchanged view is not announced, so QML does not re-evaluate for nothing.
    if (view == m_view)
        return;
    m_view = std::move(view);
    emit viewChanged();
}

// A seat and a top-up share the general title. Success reads as created while the payment is still
// pending and as done otherwise.
QString PaymentSheetState::headerTitle(const AppLocalizations &l) const
{
    switch (m_step) {
    case Step::method:
    case Step::form:
        switch (kind()) {
        case Kind::package: return localizedName(*m_sheet.trafficPackage, l);
        case Kind::plan: return payment_sheet_texts::payForPlan.in(l).arg(planDisplayNameOf(l, *m_sheet.plan));
        case Kind::seat:
        case Kind::topUp: break;
        }
        return payment_sheet_texts::topUpAccount.in(l);
    case Step::loading: return payment_sheet_texts::processingHeader.in(l);
    case Step::success:
        return m_pending ? payment_sheet_texts::paymentCreated.in(l) : payment_sheet_texts::doneHeader.in(l);
    case Step::error: break;
    }
    return payment_sheet_texts::errorHeader.in(l);
}

} // namespace tavin
