#pragma once

// The four account-security calls of the backend, each turned into an
// AccountActionResult: a refusal or a failure becomes a result with a text
// for the user, never an exception.

#include "core/app_exception.h"

#include <QString>

#include <QCoroTask>

#include <exception>

namespace tavin {

class BackendApi;

// The outcome of one account action.
struct AccountActionResult {
    bool ok = false;
    QString message;
    QString errorCode;
};

// An account change was attempted without a recent confirmation of the sign-in.
class FreshSessionRequiredException : public TypedException {
public:
    FreshSessionRequiredException()
        : TypedException(QStringLiteral("FreshSessionRequiredException"), QStringLiteral("fresh_session_required"))
    {
    }
};

// The backend asks for a fresh confirmation: the code "fresh_session_required",
// or a message that mentions a fresh session.
bool isFreshSessionFailure(const AccountActionResult &result);
bool isFreshSessionFailure(std::exception_ptr error);

class AccountSecurityRepository {
public:
    // Null: the process-wide backend client, looked up at the first call.
    explicit AccountSecurityRepository(BackendApi *api = nullptr) : m_api(api) {}

    QCoro::Task<AccountActionResult> setLoginPassword(QString login, QString password);
    QCoro::Task<AccountActionResult> requestEmailLinkCode(QString email);
    QCoro::Task<AccountActionResult> confirmEmailLink(QString email, QString code);
    QCoro::Task<AccountActionResult> linkTelegram(QString challengeId, QString challengeSecret);

    // A response's fields as a result: its own message on success, else the
    // account-security table's text for its code or message (a refusal whose
    // message asks for a fresh session gets the code "fresh_session_required").
    static AccountActionResult resultOf(bool success, const QString &message, const QString &errorCode);
    static AccountActionResult resultOf(std::exception_ptr failure);

private:
    BackendApi &api() const;

    BackendApi *m_api;
};

} // namespace tavin
