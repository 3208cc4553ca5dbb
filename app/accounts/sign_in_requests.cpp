/*
 * Builds the authentication message from the optional parts of a sign-in, converting the text
 * parts from QString to UTF-8 on the way.
 */
#include "accounts/sign_in_requests.h"

namespace tavin {

namespace {
void assign(const std::optional<QString> &value, std::string *field)
{
    if (value)
        *field = value->toStdString();
}
} // namespace

usermanager::AuthenticateRequest buildAuthenticateRequest(const AuthenticateRequestParts &parts)
{
    usermanager::AuthenticateRequest request;
    // The method is an enum set by value, so it has its own check; the text parts share assign(),
    // which writes through a string pointer.
    if (parts.method)
        request.set_method(*parts.method);
    assign(parts.email, request.mutable_email());
    assign(parts.code, request.mutable_code());
    assign(parts.login, request.mutable_login());
    assign(parts.password, request.mutable_password());
    assign(parts.seedPhrase, request.mutable_seed_phrase());
    assign(parts.ssoProvider, request.mutable_sso_provider());
    assign(parts.ssoSubject, request.mutable_sso_subject());
    assign(parts.ssoIdentityToken, request.mutable_sso_identity_token());
    assign(parts.ssoNonce, request.mutable_sso_nonce());
    return request;
}

} // namespace tavin
