/*
 * Builds the AuthenticateRequest messages for three ways of signing in. Each helper names its
 * method and the parts it has, and buildAuthenticateRequest copies into the message just the parts
 * that hold a value.
 */
#include "accounts/sign_in/sign_in_requests.h"

#include <utility>

namespace tavin {

// mutable_<field>() would mark a field as set, so each part is set only when given.
usermanager::AuthenticateRequest buildAuthenticateRequest(const AuthenticateRequestParts &parts)
{
    usermanager::AuthenticateRequest request;
    if (parts.method)
        request.set_method(*parts.method);
    // The test is for presence, not for content: a given but empty QString is still set on the
    // request, as an empty field. toStdString encodes the text as UTF-8.
    if (parts.email)
        request.set_email(parts.email->toStdString());
    if (parts.code)
        request.set_code(parts.code->toStdString());
    if (parts.login)
        request.set_login(parts.login->toStdString());
    if (parts.password)
        request.set_password(parts.password->toStdString());
    if (parts.seedPhrase)
        request.set_seed_phrase(parts.seedPhrase->toStdString());
    if (parts.ssoProvider)
        request.set_sso_provider(parts.ssoProvider->toStdString());
    if (parts.ssoSubject)
        request.set_sso_subject(parts.ssoSubject->toStdString());
    if (parts.ssoIdentityToken)
        request.set_sso_identity_token(parts.ssoIdentityToken->toStdString());
    if (parts.ssoNonce)
        request.set_sso_nonce(parts.ssoNonce->toStdString());
    return request;
}

usermanager::AuthenticateRequest emailCodeRequest(const QString &email, QString code)
{
    // Designated initializers must follow the order of the fields in AuthenticateRequestParts, and
    // a field left out keeps its nullopt. The code was taken by value, so it can be moved.
    return buildAuthenticateRequest(
        {.method = usermanager::AUTH_METHOD_EMAIL_CODE, .email = email, .code = std::move(code)});
}

usermanager::AuthenticateRequest loginPasswordRequest(const QString &login, QString password)
{
    return buildAuthenticateRequest(
        {.method = usermanager::AUTH_METHOD_LOGIN_PASSWORD, .login = login, .password = std::move(password)});
}

usermanager::AuthenticateRequest seedPhraseRequest(QString phrase)
{
    return buildAuthenticateRequest({.method = usermanager::AUTH_METHOD_SEED_PHRASE, .seedPhrase = std::move(phrase)});
}

} // namespace tavin
