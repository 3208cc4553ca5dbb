// The account screen's traffic section: its view, buying a package through
// the payment sheet or from the balance, and switching auto top-up.
#include "billing/account/account_screen_state.h"

#include "billing/plans/subscription_texts.h"
#include "billing/account/traffic_texts.h"

#include "accounts/session/session_controller.h"
#include "backend/backend_error_localization.h"
#include "billing/guarded_forward.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"
#include "settings/screen_hooks.h"

namespace tavin {

namespace {

// Keeps an unset field apart from one set to empty text: (false, "") gives nullopt, while (true,
// "") gives an optional that holds an empty string.
std::optional<QString> textOf(bool present, const std::string &value)
{
    return present ? std::optional<QString>(QString::fromStdString(value)) : std::nullopt;
}

} // namespace

void AccountScreenState::connectTrafficSection()
{
    // No view is stored: traffic() builds it from the session's quota at each read, so passing the
    // signal on is enough to make QML read it again.
    connect(&m_session, &SessionController::trafficQuotaChanged, this, &AccountScreenState::trafficChanged);
    // The view carries texts in the current language, so a language change must announce it too,
    // even when the quota has not moved.
    onLanguageChange(this, [this] { emit trafficChanged(); });
}

TrafficSectionView AccountScreenState::traffic() const
{
    return trafficSectionView(m_session.trafficQuota(), currentAppLocalizations());
}

QCoro::Task<> AccountScreenState::buyTrafficPackage(TrafficPackage package)
{
    // A package not for sale does nothing, not even the version gate's message.
    if (!package.purchaseEnabled || !m_ui)
        co_return;
    // The screen can be destroyed during the wait below. The pointer then reads null, and it must
    // be tested before isShown(), which reads a member.
    const QPointer<AccountScreenState> self(this);
    auto gate = checkFeatureAllowed(QStringLiteral("payment_v1"));
    const bool allowed = co_await std::move(gate);
    if (!allowed || !self || !isShown())
        co_return;
    // Not awaited, so the sheet opens at once while the payment account and methods are still
    // loading.
    spawnLogged(preparePayment(true), QStringLiteral("Preparing the payment"));

    PaymentSheet sheet;
    sheet.paymentController = m_payments;
    sheet.trafficPackage = package;
    sheet.telegramAvailable = m_security->telegramLinked();
    // The sheet's callbacks hold the guarded pointer and a copy of the package, not `this`,
    // because they can be called after the screen has gone.
    sheet.onLinkTelegram = [self] { return forwardWhileShown(self, &AccountScreenState::openAccountSecuritySheet); };
    sheet.onPayFromBalance = [self, package] {
        return forwardWhileShown(self, &AccountScreenState::payTrafficPackageFromBalance, package);
    };
    sheet.cardEnabled = true;
    sheet.owner = this;
    co_await showPaymentSheetThenRefresh(std::move(sheet));
}

QCoro::Task<bool> AccountScreenState::payTrafficPackageFromBalance(TrafficPackage package)
{
    const QPointer<AccountScreenState> self(this);
    // Captures the bare `this`, so it may be called only after the check that follows the wait.
    const auto failed = [this](const QString &text) { purchaseFailed(text); };
    auto purchase =
        m_session.purchaseTrafficPackageWithBalance(packageFallbackCreditedBytes(package), package.packageId);
    // A failure comes back as a value instead of an exception, so the one check below covers both
    // results before the screen is touched.
    Outcome<PurchaseTrafficPackageWithBalanceResponse> answer = co_await outcomeOf(std::move(purchase));
    // A closed screen gives false whatever the answer was, and shows no snack bar.
    if (!self || !isShown())
        co_return false;
    if (answer.failure) {
        failed(localizePaymentError(answer.failure));
        co_return false;
    }
    const PurchaseTrafficPackageWithBalanceResponse &response = *answer.value;
    // Tested ahead of the error code so that a low balance gets its own text.
    if (response.insufficient_funds()) {
        failed(subscription_texts::notEnoughFunds.current());
        co_return false;
    }
    if (response.success())
        co_return true;
    failed(localizePaymentErrorCode(textOf(response.has_error_code(), response.error_code()),
                                    textOf(response.has_message(), response.message())));
    co_return false;
}

QCoro::Task<> AccountScreenState::toggleTrafficAutoTopUp(bool enabled)
{
    if (m_trafficBusy)
        co_return;
    const QPointer<AccountScreenState> self(this);
    // Set before the first wait, so a second toggle that arrives meanwhile stops at the test
    // above.
    setIfChanged(this, m_trafficBusy, true, &AccountScreenState::trafficBusyChanged);
    auto change = m_session.setTrafficAutoTopUp(enabled);
    Outcome<void> changed = co_await outcomeOf(std::move(change));
    if (!self || !isShown())
        co_return;
    if (changed.failure) {
        static TaggedLogger log(QStringLiteral("AccountScreen"));
        log.logError(QStringLiteral("⚠️ Traffic auto top-up change failed: "), changed.failure);
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
        snack(traffic_texts::autoTopUpFailed.current(), std::chrono::seconds(4));
    } else {
        const Tr4 &text = enabled ? traffic_texts::autoTopUpEnabled : traffic_texts::autoTopUpDisabled;
        snack(text.current(), std::chrono::seconds(4));
    }
    // Reached after success and failure alike; otherwise a failed change would block every later
    // toggle.
    setIfChanged(this, m_trafficBusy, false, &AccountScreenState::trafficBusyChanged);
    // The switch was moved by hand: it reads the held value again.
    emit trafficChanged();
}

void AccountScreenState::buyPackage(int index)
{
    const QList<TrafficPackage> &packages = m_session.trafficQuota().packages;
    // The index comes from QML and is checked against the list as it is now: with three packages 0
    // to 2 pass, while -1 and 3 do nothing.
    if (index < 0 || index >= packages.size())
        return;
    // The package is passed by value, so a quota reload during the purchase's waits cannot change
    // what is being bought.
    spawnLogged(buyTrafficPackage(packages[index]), QStringLiteral("Traffic package"));
}

void AccountScreenState::setTrafficAutoTopUp(bool enabled)
{
    spawnLogged(toggleTrafficAutoTopUp(enabled), QStringLiteral("Traffic auto top-up"));
}

} // namespace tavin
