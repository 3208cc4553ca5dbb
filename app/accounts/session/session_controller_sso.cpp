// Sign-in with Apple and with Google on the session controller.
#include "accounts/session/session_controller.h"

#include "backend/backend_error_localization.h"
#include "core/logger.h"

namespace tavin {

// Completes with the answer of the Apple sign-in object, and a failure there reaches whoever
// awaits this task. The Google check below works the same way.
QCoro::Task<bool> SessionController::isAppleSignInAvailable()
{
    // The copy lives in the coroutine frame, so the awaited call does not depend on the member
    // keeping its value while this coroutine is suspended.
    auto apple = m_appleSignIn;
    co_return co_await apple->isAvailable();
}

QCoro::Task<bool> SessionController::isGoogleSignInAvailable()
{
    auto google = m_googleSignIn;
    co_return co_await google->isAvailable();
}

// A cancelled sign-in sets only the flag and leaves the last error as the request cleared it, so
// no error text appears for it. A real failure is logged and becomes the last error, and the flag
// stays false.
void SessionController::noteSsoFailure(const QString &provider, std::exception_ptr failure, bool cancelled)
{
    if (cancelled) {
        m_cancelledByUser = true;
        return;
    }
    logLine(provider + QStringLiteral(" SSO failed: ") + textFormOf(failure));
    setLastError(localizeSignInError(failure));
}

// The flow shared by both providers. The parameters are taken by value because the functions that
// start it return its task without awaiting it, so their own locals are gone while it is still
// running. The request keeps its captured sign-in object in this frame until the answer is in.
template <typename Answer>
QCoro::Task<std::optional<Answer>> SessionController::requestSsoAnswer(const QString provider,
                                                                       std::function<QCoro::Task<Answer>()> request,
                                                                       bool (*isCancelled)(std::exception_ptr))
{
    // Both marks are cleared before the request, so afterwards they describe this attempt and not
    // an earlier one.
    setLastError(std::nullopt);
    m_cancelledByUser = false;
    // The failure comes back as a value in the outcome, which lets the code below sort a
    // cancellation from an error without a catch block.
    auto outcome = co_await outcomeOf(request());
    if (!outcome.failure)
        co_return std::move(*outcome.value);
    const std::exception_ptr failure = outcome.failure;
    noteSsoFailure(provider, failure, isCancelled(failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<AppleSignInCredential>> SessionController::requestAppleCredential()
{
    std::function<QCoro::Task<AppleSignInCredential>()> request = [apple = m_appleSignIn] {
        return apple->fetchCredential();
    };
    return requestSsoAnswer(QStringLiteral("Apple"), std::move(request), &isAppleSignInCancelled);
}

namespace {

usermanager::AuthenticateRequest appleAuthenticateRequest(const AppleSignInCredential &credential)
{
    // A credential without a user identifier is sent with an empty subject.
    return buildAuthenticateRequest({.method = usermanager::AUTH_METHOD_SSO,
                                     .ssoProvider = QStringLiteral("apple"),
                                     .ssoSubject = credential.userIdentifier.value_or(QString()),
                                     .ssoIdentityToken = credential.identityToken,
                                     .ssoNonce = credential.nonce});
}

} // namespace

// The method is the label passed on to authenticate, and the only thing in which sign-in and
// registration differ. Without a credential no backend request is made, and the reason is already
// in the last error or the cancelled flag.
QCoro::Task<bool> SessionController::authenticateWithApple(QString method)
{
    const std::optional<AppleSignInCredential> credential = co_await requestAppleCredential();
    if (!credential)
        co_return false;
    co_return co_await authenticate(std::move(method), appleIdentityLabel(*credential),
                                    appleAuthenticateRequest(*credential));
}

QCoro::Task<bool> SessionController::reauthenticateWithApple()
{
    const std::optional<AppleSignInCredential> credential = co_await requestAppleCredential();
    if (!credential)
        co_return false;
    // Re-authentication notes the request generation and the status when it is called, so both are
    // those that hold after Apple has answered.
    co_return co_await reauthenticate(QString::fromLatin1(auth_method_labels::appleSso),
                                      appleIdentityLabel(*credential), appleAuthenticateRequest(*credential));
}

QCoro::Task<bool> SessionController::signInWithApple()
{
    return authenticateWithApple(QString::fromLatin1(auth_method_labels::appleSso));
}

QCoro::Task<bool> SessionController::registerWithApple()
{
    return authenticateWithApple(QString::fromLatin1(auth_method_labels::registerAppleSso));
}

QCoro::Task<std::optional<GoogleAccount>> SessionController::requestGoogleAccount()
{
    std::function<QCoro::Task<GoogleAccount>()> request = [google = m_googleSignIn] { return google->signIn(); };
    return requestSsoAnswer(QStringLiteral("Google"), std::move(request), &isGoogleSignInCancelled);
}

// The result is false even when Google returns an account. The request is awaited for what it
// leaves behind: a failure in the last error, or the cancelled flag.
QCoro::Task<bool> SessionController::signInWithGoogle()
{
    // The backend defines no exchange of a Google account for a session.
    co_await requestGoogleAccount();
    co_return false;
}

} // namespace tavin
