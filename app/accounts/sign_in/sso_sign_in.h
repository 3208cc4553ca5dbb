#pragma once

// Sign-in with Apple and with Google. The platform side sits behind two small
// interfaces (AppleSignInPlatform, GoogleSignInPlatform); the adapters over
// them (AppleSignIn, GoogleSignIn) are what the session controller holds. On
// Linux neither platform offers these sign-ins: the Apple availability query
// gets no answer and Google reports no support, so both probes answer false
// and the sign-in screen shows neither button. The paths behind them are
// complete and run wherever a platform answers (tests script one).

#include "accounts/recovery/secure_random.h"

#include "core/app_exception.h"
#include "core/async.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tavin {

// What the Apple step hands to the session controller.
struct AppleSignInCredential {
    // Trimmed, never empty.
    QString identityToken;
    // The nonce of this request, sent unhashed to Apple and to the backend.
    QString nonce;
    std::optional<QString> userIdentifier;
    std::optional<QString> email;
};

// The platform's answer to a credential request.
struct AppleIdCredentialAnswer {
    std::optional<QString> userIdentifier;
    std::optional<QString> givenName;
    std::optional<QString> familyName;
    std::optional<QString> email;
    std::optional<QString> identityToken;
    std::optional<QString> authorizationCode;
    std::optional<QString> state;
};

// Apple answered without an identity token.
class AppleSignInException : public AppException {
public:
    AppleSignInException();
};

// The platform's authorization error; `code` is e.g. "canceled" or "failed".
class AppleAuthorizationError : public AppException {
public:
    AppleAuthorizationError(QString code, QString message);
    const QString &code() const { return m_code; }
    QString textForm() const override;

private:
    QString m_code;
};

// A platform operation that this platform does not implement.
class SignInNotImplemented : public AppException {
public:
    using AppException::AppException;
    QString textForm() const override;
};

// A Google account as the platform returns it.
struct GoogleAccount {
    QString id;
    QString email;
    std::optional<QString> displayName;
};

class AppleSignInPlatform {
public:
    virtual ~AppleSignInPlatform() = default;
    // Yes, no, or no answer at all (none).
    virtual QCoro::Task<std::optional<bool>> isAvailable() = 0;
    // The credential for the scopes and the nonce; failures are the platform's.
    virtual QCoro::Task<AppleIdCredentialAnswer> requestCredential(QStringList scopes, QString nonce) = 0;
};

class GoogleSignInPlatform {
public:
    virtual ~GoogleSignInPlatform() = default;
    virtual QCoro::Task<bool> supportsSignIn() = 0;
    virtual QCoro::Task<> initialize(QString clientId, std::optional<QString> serverClientId) = 0;
    // After initialisation: whether an interactive sign-in can run.
    virtual QCoro::Task<bool> canSignIn() = 0;
    virtual QCoro::Task<GoogleAccount> signIn() = 0;
};

// Linux: no Apple ID sign-in (the availability query has no answer) and no
// Google sign-in (not supported); the other operations fail as not implemented.
std::shared_ptr<AppleSignInPlatform> linuxAppleSignInPlatform();
std::shared_ptr<GoogleSignInPlatform> linuxGoogleSignInPlatform();

// The 64 nonce characters: digits, A-Z without W, a-z, "-", "." and "_".
const QString &appleNonceAlphabet();
// 32 characters, each drawn uniformly from the alphabet.
QString generateAppleNonce(SecureRandom &random = SecureRandom::system());

bool isAppleSignInCancelled(std::exception_ptr error);
bool isGoogleSignInCancelled(std::exception_ptr error);

// The trimmed e-mail when Apple shared one, else "Apple".
QString appleIdentityLabel(const AppleSignInCredential &credential);

class AppleSignIn {
public:
    explicit AppleSignIn(std::shared_ptr<AppleSignInPlatform> platform = linuxAppleSignInPlatform(),
                         SecureRandom &random = SecureRandom::system());

    // Never fails: no answer or a failure counts as false.
    QCoro::Task<bool> isAvailable();
    // A credential for the e-mail scope with a fresh nonce; an answer without
    // an identity token fails with AppleSignInException.
    QCoro::Task<AppleSignInCredential> fetchCredential();

private:
    std::shared_ptr<AppleSignInPlatform> m_platform;
    SecureRandom *m_random;
};

class GoogleSignIn {
public:
    explicit GoogleSignIn(std::shared_ptr<GoogleSignInPlatform> platform = linuxGoogleSignInPlatform(),
                          QString clientId = defaultClientId());

    // The service's client identifier (a build setting).
    static QString defaultClientId();

    // Never fails. A platform that reports "not implemented" makes the kept
    // initialisation be forgotten, so a later call tries again.
    QCoro::Task<bool> isAvailable();
    // The first call starts the initialisation; later calls share its result.
    QCoro::Task<> initialize();
    QCoro::Task<GoogleAccount> signIn();

private:
    std::shared_ptr<GoogleSignInPlatform> m_platform;
    QString m_clientId;
    std::shared_ptr<SharedResult<>> m_init;
};

} // namespace tavin
