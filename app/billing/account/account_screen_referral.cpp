// The account screen's referral card: its view, the copy actions and the
// promo code.
#include "billing/account/account_screen_state.h"

#include "billing/payments/billing_failures.h"
#include "billing/payments/money_formats.h"
#include "billing/account/referral_texts.h"

#include "accounts/session/session_controller.h"
#include "backend/client_version_policy.h"
#include "core/async.h"
#include "core/changed_value.h"
#include "settings/appearance_settings.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tavin {

// Everything referral() reads from other objects is tied to one signal, so the whole card is read
// again when any of these sources changes. It needs m_security and m_payments to exist, so the
// constructor calls it from its body.
void AccountScreenState::connectReferralSection()
{
    for (auto signal : {&SessionController::referralInfoChanged, &SessionController::profileChanged})
        connect(&m_session, signal, this, &AccountScreenState::referralChanged);
    connect(m_security.get(), &AccountSecurityController::stateChanged, this, &AccountScreenState::referralChanged);
    connect(m_payments, &PaymentController::accountChanged, this, &AccountScreenState::referralChanged);
    // The promo block follows the policy without reopening the screen.
    connect(&clientVersionPolicy(), &ClientVersionPolicy::policyChanged, this, &AccountScreenState::referralChanged);
    // The message is stored as a function as well as a text; running the function again gives the
    // same message in the new language.
    onLanguageChange(this, [this] {
        if (m_promoText)
            setPromoMessage(m_promoText(), m_promoMessageIsError);
    });
}

ReferralSectionView AccountScreenState::referral() const
{
    ReferralInputs inputs;
    inputs.telegramLinked = telegramAvailable();
    // A borrowed pointer, null while no info is loaded. It is used only within this synchronous
    // call and is not kept in the returned view.
    inputs.info = m_session.referralInfo().get();
    if (const auto &account = m_payments->account())
        inputs.accountUserId = account->userId();
    if (const auto &profile = m_session.profile())
        inputs.profileUserId = QString::fromStdString(profile->user_id());
    inputs.promoDisabled = clientVersionPolicy().isFeatureDisabled(QStringLiteral("promo_code_v1"));
    return referralSectionView(inputs);
}

void AccountScreenState::setPromoMessage(const QString &text, bool isError)
{
    setIfChanged(this, m_promoMessage, text, &AccountScreenState::promoMessageChanged);
    setIfChanged(this, m_promoMessageIsError, isError, &AccountScreenState::promoMessageIsErrorChanged);
}

QCoro::Task<> AccountScreenState::copyToClipboard(QString text, QString copiedText)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // Without a GUI application (headless tests) there is no clipboard.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(trimmed);
    // The confirmation appears even when there was no clipboard to write to, but not for blank
    // text, which has already returned.
    snack(copiedText, std::chrono::seconds(4));
}

QCoro::Task<> AccountScreenState::copyInviteLink(QString link)
{
    auto copy = copyToClipboard(std::move(link), referral_texts::linkCopied.current());
    co_await std::move(copy);
}

QCoro::Task<> AccountScreenState::copyReferralCode(QString code)
{
    auto copy = copyToClipboard(std::move(code), referral_texts::codeCopied.current());
    co_await std::move(copy);
}

QCoro::Task<> AccountScreenState::applyPromoCode()
{
    // m_promoRunning also covers the wait for the version check, during which m_promoBusy is still
    // false, so a second tap cannot start a parallel run.
    if (m_promoBusy || m_promoRunning)
        co_return;
    const QPointer<AccountScreenState> self(this);
    m_promoRunning = true;
    auto gate = checkFeatureAllowed(QStringLiteral("promo_code_v1"));
    const bool allowed = co_await std::move(gate);
    // The screen may have been deleted during the wait, so self is tested before any member is
    // touched; the same holds after the payment call.
    if (!self)
        co_return;
    // Released before the result is examined, so a refused feature does not block the next
    // attempt.
    m_promoRunning = false;
    if (!allowed || !isShown())
        co_return;

    // Read after the version check, so edits made during that wait are included.
    const QString code = m_promoCodeInput.trimmed();
    // Keeps the function that makes the text, for later language changes, and shows its current
    // result. An empty function clears the message.
    const auto show = [this](std::function<QString()> text, bool isError) {
        m_promoText = std::move(text);
        setPromoMessage(m_promoText ? m_promoText() : QString(), isError);
    };
    if (code.isEmpty()) {
        show([] { return referral_texts::enterCode.current(); }, true);
        co_return;
    }
    setIfChanged(this, m_promoBusy, true, &AccountScreenState::promoBusyChanged);
    m_promoRunning = true;
    show({}, false);

    auto apply = m_payments->applyPromoCode(code);
    // outcomeOf turns an exception into a value, so success and failure both pass the self and
    // isShown() checks below.
    Outcome<PromoCodeResult> result = co_await outcomeOf(std::move(apply));
    if (!self)
        co_return;
    m_promoRunning = false;
    if (!isShown())
        co_return;
    if (result.failure) {
        // The closure holds the exception itself, not its text, so the failure can be worded again
        // in another language.
        const std::exception_ptr failure = result.failure;
        show([failure] { return billingFailureText(failure); }, true);
    } else if (result.value->alreadyRedeemed()) {
        // A code redeemed earlier is shown as information, not as an error.
        show([] { return referral_texts::alreadyApplied.current(); }, false);
    } else {
        // The amount is normalised once and stays fixed; only the sentence around it is rebuilt.
        const QString amount = normalizeMoneyAmount(result.value->amountRub());
        show([amount] { return referral_texts::added.current().arg(amount); }, false);
    }
    setIfChanged(this, m_promoBusy, false, &AccountScreenState::promoBusyChanged);
}

void AccountScreenState::copyInvite()
{
    // The view is computed afresh at the tap. Without Telegram the link is empty, and
    // copyToClipboard then does nothing.
    spawnLogged(copyInviteLink(referral().inviteLink), QStringLiteral("Copy the invite link"));
}

void AccountScreenState::copyCode()
{
    spawnLogged(copyReferralCode(referral().code), QStringLiteral("Copy the promo code"));
}

void AccountScreenState::applyPromo() { spawnLogged(applyPromoCode(), QStringLiteral("Promo code")); }

} // namespace tavin
