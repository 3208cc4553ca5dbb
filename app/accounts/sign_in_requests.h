#pragma once

#include "usermanager.pb.h"

#include <QString>

#include <optional>

namespace tavin {

// The parts of an AuthenticateRequest a sign-in gives; a part that is not
// given stays unset on the wire (not an empty field). The device fields are
// added by BackendApi.
struct AuthenticateRequestParts {
    std::optional<usermanager::AuthenticationMethod> method;
    std::optional<QString> email;
    std::optional<QString> code;
    std::optional<QString> login;
    std::optional<QString> password;
    std::optional<QString> seedPhrase;
    std::optional<QString> ssoProvider;
    std::optional<QString> ssoSubject;
    std::optional<QString> ssoIdentityToken;
    std::optional<QString> ssoNonce;
};

usermanager::AuthenticateRequest buildAuthenticateRequest(const AuthenticateRequestParts &parts);

// Method labels, persisted as auth_method.
namespace auth_method_labels {
inline constexpr char emailOtp[] = "email_otp";
inline constexpr char registerEmailOtp[] = "register_email_otp";
inline constexpr char loginPassword[] = "login_password";
inline constexpr char registerLoginPassword[] = "register_login_password";
inline constexpr char seedPhrase[] = "seed_phrase";
inline constexpr char registerSeedPhrase[] = "register_seed_phrase";
inline constexpr char telegram[] = "telegram";
} // namespace auth_method_labels

} // namespace tavin
