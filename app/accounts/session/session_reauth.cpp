// Re-authentication: a signed-in user confirms the sign-in once more before a
// sensitive account change. The request is a full sign-in request; its answer
// is applied like a sign-in, but it never moves the request generation on and
// a refusal puts back the status seen before it.
#include "accounts/session/session_controller.h"

#include "backend/backend_api.h"
#include "backend/backend_error_localization.h"

namespace tavin {

using namespace usermanager;

QCoro::Task<bool> SessionController::reauthenticate(QString method, QString identity, AuthenticateRequest request)
{
    const quint64 generation = m_requestGeneration;
    const AuthGateStatus noted = m_status;
    setLastError(std::nullopt);
    m_cancelledByUser = false;
    Outcome<AuthenticateResponse> outcome =
        co_await outcomeOf(m_authRepository.authenticate(std::move(request), whileGeneration(generation)));
    co_return co_await finishReauthentication(generation, noted, std::move(method), std::move(identity),
                                              std::move(outcome), &localizeSignInError);
}

QCoro::Task<bool> SessionController::finishReauthentication(quint64 generation, AuthGateStatus noted, QString method,
                                                            QString identity, Outcome<AuthenticateResponse> outcome,
                                                            QString (*failureText)(std::exception_ptr))
{
    // A sign-out or another sign-in meanwhile owns the session; the backend
    // client has not stored this answer's tokens. A failure is still this
    // request's own, and the sheet that asked shows its text.
    if (generation != m_requestGeneration) {
        if (outcome.failure)
            setLastError(failureText(outcome.failure));
        co_return false;
    }
    std::exception_ptr failure = outcome.failure;
    if (!failure) {
        auto applied = co_await outcomeOf(
            applyReauthResponse(std::move(method), std::move(identity), noted, std::move(*outcome.value)));
        if (!applied.failure)
            co_return *applied.value;
        failure = applied.failure;
    }
    setLastError(failureText(failure));
    if (generation == m_requestGeneration)
        setStatus(noted);
    co_return false;
}

QCoro::Task<bool> SessionController::reauthenticateWithEmailCode(QString code, QString email)
{
    return reauthenticate(QString::fromLatin1(auth_method_labels::emailOtp), email,
                          emailCodeRequest(email, std::move(code)));
}

QCoro::Task<bool> SessionController::reauthenticateWithLoginPassword(QString login, QString password)
{
    return reauthenticate(QString::fromLatin1(auth_method_labels::loginPassword), login,
                          loginPasswordRequest(login, std::move(password)));
}

QCoro::Task<bool> SessionController::reauthenticateWithSeedPhrase(QString phrase)
{
    return reauthenticate(QString::fromLatin1(auth_method_labels::seedPhrase),
                          QString::fromLatin1(auth_method_labels::seedPhrase), seedPhraseRequest(std::move(phrase)));
}

QCoro::Task<bool> SessionController::reauthenticateWithTelegram(TelegramAuthChallenge challenge)
{
    const quint64 generation = m_requestGeneration;
    const AuthGateStatus noted = m_status;
    setLastError(std::nullopt);
    Outcome<AuthenticateResponse> outcome = co_await outcomeOf(m_authRepository.exchangeTelegramAuthChallenge(
        challenge.challengeId, challenge.challengeSecret, whileGeneration(generation)));
    const QString identity = challenge.telegramUsername.value_or(QStringLiteral("Telegram"));
    co_return co_await finishReauthentication(generation, noted, QString::fromLatin1(auth_method_labels::telegram),
                                              identity, std::move(outcome), &localizeTelegramSignInError);
}

} // namespace tavin
