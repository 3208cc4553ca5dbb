/*
 * Works out which ways of confirming an account has, taking the session's profile first and
 * falling back on its sign-in method and identity where the profile is absent or blank.
 * fromSession builds a first snapshot, copyWith derives later ones without touching the original,
 * and isFresh tells whether the confirmation recorded in a snapshot still counts.
 */
#include "accounts/security/account_security_state.h"

#include "accounts/session/session_controller.h"

namespace tavin {

namespace {

bool looksLikeLogin(const QString &identity)
{
    if (identity.isEmpty() || identity.contains(u'@'))
        return false;
    // Compared exactly and with case: "anna" passes as a login, "Google" does not.
    for (const char *label : {"seed_phrase", "Telegram", "Apple", "Google"}) {
        if (identity == QLatin1String(label))
            return false;
    }
    return true;
}

} // namespace

AccountSecurityState AccountSecurityState::fromSession(const SessionController &session)
{
    const auto &profile = session.profile();
    const QString method = session.authMethod().value_or(QString());
    const QString identity = session.identity().value_or(QString());

    AccountSecurityState state;
    state.telegramLinked = method == QLatin1String("telegram") || (profile && profile->telegram_linked());

    const QString profileEmail = profile ? QString::fromStdString(profile->email()).trimmed().toLower() : QString();
    if (!profileEmail.isEmpty())
        state.email = profileEmail;
    else if (identity.contains(u'@'))
        state.email = identity.toLower();

    const QString profileLogin = profile ? QString::fromStdString(profile->login()) : QString();
    if (!profileLogin.isEmpty())
        state.login = profileLogin;
    else if (looksLikeLogin(identity))
        state.login = identity;

    // With a profile its answer alone counts; the sign-in method decides only when there is none.
    state.passwordConfigured = profile
        ? profile->password_auth_configured()
        : method == QLatin1String("login_password") || method == QLatin1String("register_login_password");
    return state;
}

AccountSecurityState AccountSecurityState::copyWith(const Changes &changes) const
{
    // An unset field means "keep", so a Changes cannot turn a known e-mail or login back into
    // none.
    AccountSecurityState next = *this;
    if (changes.telegramLinked)
        next.telegramLinked = *changes.telegramLinked;
    if (changes.email)
        next.email = changes.email;
    if (changes.login)
        next.login = changes.login;
    if (changes.passwordConfigured)
        next.passwordConfigured = *changes.passwordConfigured;
    // Clearing wins over times given in the same Changes. Both times go together because isFresh
    // needs both.
    if (changes.clearConfirmedAt) {
        next.confirmedAt.reset();
        next.confirmedTick.reset();
    } else {
        if (changes.confirmedAt)
            next.confirmedAt = changes.confirmedAt;
        if (changes.confirmedTick)
            next.confirmedTick = changes.confirmedTick;
    }
    return next;
}

bool AccountSecurityState::isFresh(std::chrono::milliseconds now) const
{
    using namespace std::chrono;
    if (!confirmedAt || !confirmedTick)
        return false;
    // The cast drops the part-minute: 599999 ms gives 9 and is fresh, 600000 ms gives 10 and is
    // not.
    return duration_cast<minutes>(now - *confirmedTick) < minutes(10);
}

} // namespace tavin
