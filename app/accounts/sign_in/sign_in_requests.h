#pragma once

#include "usermanager.pb.h"

#include <QString>

#include <optional>

namespace tavin {

// The parts of an AuthenticateRequest a sign-in gives; a part that is not
// given stays unset on the wire (not an empty field). The device fields are
// added by BackendApi.
struct AuthenticateRequestParts {
    std::optional<usermanager::AuthenticationMethod> method = std::nullopt;
    std::optional<QString> email = std::nullopt;
    std::optional<QString> code = std::nullopt;
    std::optional<QString> login = std::nullopt;
    std::optional<QString> password = std::nullopt;
    std::optional<QString> seedPhrase = std::nullopt;
    std::optional<QString> ssoProvider = std::nullopt;
    std::optional<QString> ssoSubject = std::nullopt;
    std::optional<QString> ssoIdentityToken = std::nullopt;
    std::optional<QString> ssoNonce = std::nullopt;
};

usermanager::AuthenticateRequest buildAuthenticateRequest(const AuthenticateRequestParts &parts);

// The requests that sign-in, registration and re-authentication share.
usermanager::AuthenticateRequest emailCodeRequest(const QString &email, QString code);
usermanager::AuthenticateRequest loginPasswordRequest(const QString &login, QString password);
usermanager::AuthenticateRequest seedPhraseRequest(QString phrase);

// Method labels, persisted as auth_method.
namespace auth_method_labels {
inline constexpr char emailOtp[] = "email_otp";
inline constexpr char registerEmailOtp[] = "register_email_otp";
inline constexpr char loginPassword[] = "login_password";
inline constexpr char registerLoginPassword[] = "register_login_password";
inline constexpr char seedPhrase[] = "seed_phrase";
inline constexpr char registerSeedPhrase[] = "register_seed_phrase";
inline constexpr char telegram[] = "telegram";
inline constexpr char appleSso[] = "apple_sso";
inline constexpr char registerAppleSso[] = "register_apple_sso";
} // namespace auth_method_labels

} // namespace tavin
