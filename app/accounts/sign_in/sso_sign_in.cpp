/*
 * Wraps the platform's Apple and Google sign-in steps in awaitable calls and sorts the failures
 * they raise. The Linux platforms answer only the first availability query and throw for the other
 * operations, so both isAvailable() probes end in false there. An Apple request draws a fresh
 * nonce, sends it with the scope and returns it beside the trimmed token. Google calls go through
 * one shared initialisation in m_init, which must finish before canSignIn() or signIn() reaches
 * the platform. Cancellation is told from other failures by exception type or by words in the
 * error's text.
 */
#include "accounts/sign_in/sso_sign_in.h"

#include "accounts/accounts_build_settings.h"

namespace tavin {

AppleSignInException::AppleSignInException() : AppException(QStringLiteral("Apple did not return an identity token."))
{
}

AppleAuthorizationError::AppleAuthorizationError(QString code, QString message)
    : AppException(std::move(message)), m_code(std::move(code))
{
}

// With the code "canceled" the lower-cased form contains "authorizationerrorcode.canceled", one of
// the needles of isAppleSignInCancelled(), so changing this wording affects the text search.
QString AppleAuthorizationError::textForm() const
{
    // The two-argument arg() fills both markers in one pass, so a "%2" inside the code is not
    // taken for a marker.
    return QStringLiteral("SignInWithAppleAuthorizationException(AuthorizationErrorCode.%1, %2)")
        .arg(m_code, message());
}

QString SignInNotImplemented::textForm() const { return QStringLiteral("MissingPluginException(") + message() + u')'; }

namespace {

class LinuxAppleSignInPlatform final : public AppleSignInPlatform {
public:
    QCoro::Task<std::optional<bool>> isAvailable() override { co_return std::nullopt; }
    QCoro::Task<AppleIdCredentialAnswer> requestCredential(QStringList, QString) override
    {
        throw SignInNotImplemented(QStringLiteral("Sign in with Apple is not available on Linux"));
        // Never reached, but co_return makes the function a coroutine: the exception is stored in
        // the task and surfaces at the co_await, not at the call.
        co_return {};
    }
};

class LinuxGoogleSignInPlatform final : public GoogleSignInPlatform {
public:
    QCoro::Task<bool> supportsSignIn() override { co_return false; }
    QCoro::Task<> initialize(QString, std::optional<QString>) override
    {
        throw notImplemented();
        co_return;
    }
    QCoro::Task<bool> canSignIn() override
    {
        throw notImplemented();
        co_return false;
    }
    QCoro::Task<GoogleAccount> signIn() override
    {
        throw notImplemented();
        co_return {};
    }

private:
    static SignInNotImplemented notImplemented()
    {
        return SignInNotImplemented(QStringLiteral("Google sign-in is not available on Linux"));
    }
};

// The error text is lower-cased before the search, so a needle with a capital letter would never
// match.
bool textContainsAny(std::exception_ptr error, std::initializer_list<const char *> needles)
{
    const QString text = textFormOf(error).toLower();
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

// An exception_ptr shows its type only when rethrown. The pointer must not be null, which
// GoogleSignIn::isAvailable() checks before calling.
bool isNotImplemented(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SignInNotImplemented &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::shared_ptr<AppleSignInPlatform> linuxAppleSignInPlatform() { return std::make_shared<LinuxAppleSignInPlatform>(); }

std::shared_ptr<GoogleSignInPlatform> linuxGoogleSignInPlatform()
{
    return std::make_shared<LinuxGoogleSignInPlatform>();
}

const QString &appleNonceAlphabet()
{
    // The mask in generateAppleNonce() yields indexes 0 to 63, so this string must keep 64
    // characters.
    static const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._");
    return alphabet;
}

QString generateAppleNonce(SecureRandom &random)
{
    constexpr int length = 32;
    const QString &alphabet = appleNonceAlphabet();
    // One random byte per character: 0xC5 & 0x3F is 5, which picks the character "5".
    const QByteArray bytes = random.bytes(length);
    QString nonce;
    nonce.reserve(length);
    // 64 divides 256, so the low six bits of a byte are a uniform index.
    for (int i = 0; i < length; ++i)
        nonce.append(alphabet.at(quint8(bytes.at(i)) & 0x3F));
    return nonce;
}

bool isAppleSignInCancelled(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppleAuthorizationError &authorization) {
        // For this type the code alone decides: an error with code "failed" is no cancellation,
        // even if its message mentions one. Other types go on to the text search.
        return authorization.code() == QLatin1String("canceled");
    } catch (...) {
    }
    return textContainsAny(error,
                           {"authorizationerrorcode.canceled", "authorization-error/canceled",
                            "user canceled authorization", "user cancelled authorization"});
}

// No Google exception type is tested here, so the text alone decides, with both spellings of
// "cancelled" covered.
bool isGoogleSignInCancelled(std::exception_ptr error)
{
    return textContainsAny(error,
                           {"googlesigninexceptioncode.canceled", "code googlesigninexceptioncode.canceled",
                            "sign in canceled", "sign in cancelled"});
}

QString appleIdentityLabel(const AppleSignInCredential &credential)
{
    const QString email = credential.email.value_or(QString()).trimmed();
    return email.isEmpty() ? QStringLiteral("Apple") : email;
}

AppleSignIn::AppleSignIn(std::shared_ptr<AppleSignInPlatform> platform, SecureRandom &random)
    : m_platform(std::move(platform)), m_random(&random)
{
}

QCoro::Task<bool> AppleSignIn::isAvailable()
{
    // The copy lives in the coroutine frame and keeps the platform alive across the co_await, even
    // if this adapter is destroyed meanwhile.
    auto platform = m_platform;
    // No answer and a failure both mean unavailable.
    const Outcome<std::optional<bool>> answer = co_await outcomeOf(platform->isAvailable());
    // Two layers have to be filled: the outer value is missing after a failure, the inner one when
    // the platform gave no answer.
    co_return answer.value &&answer.value->value_or(false);
}

QCoro::Task<AppleSignInCredential> AppleSignIn::fetchCredential()
{
    auto platform = m_platform;
    const QString nonce = generateAppleNonce(*m_random);
    const QStringList scopes{QStringLiteral("email")};
    const AppleIdCredentialAnswer answer = co_await platform->requestCredential(scopes, nonce);
    // A missing, an empty and an all-blank token all become an empty string here and end in the
    // same exception.
    const QString token = answer.identityToken.value_or(QString()).trimmed();
    if (token.isEmpty())
        throw AppleSignInException();
    co_return AppleSignInCredential{token, nonce, answer.userIdentifier, answer.email};
}

GoogleSignIn::GoogleSignIn(std::shared_ptr<GoogleSignInPlatform> platform, QString clientId)
    : m_platform(std::move(platform)), m_clientId(std::move(clientId))
{
}

QString GoogleSignIn::defaultClientId() { return QString::fromUtf8(accounts_build::googleClientId); }

QCoro::Task<> GoogleSignIn::initialize()
{
    // m_init is filled before the platform call starts, so a caller arriving while that call is
    // pending waits on the same result instead of initialising twice.
    if (!m_init) {
        m_init = SharedResult<>::create();
        auto platform = m_platform;
        // The second (server) identifier is not set for this service.
        spawnLogged(m_init->completeFrom(platform->initialize(m_clientId, std::nullopt)),
                    QStringLiteral("Google sign-in initialisation"));
    }
    // isAvailable() can reset m_init while this call is suspended; the local copy keeps the shared
    // result alive until the wait ends.
    auto init = m_init;
    co_await init->wait();
}

QCoro::Task<bool> GoogleSignIn::isAvailable()
{
    // The lambda captures nothing: parameters are copied into the coroutine frame, while captures
    // would stay in the lambda object.
    const auto probe = [](GoogleSignIn *google, std::shared_ptr<GoogleSignInPlatform> platform) -> QCoro::Task<bool> {
        // Asked first, so a platform without support is never initialised.
        if (!(co_await platform->supportsSignIn()))
            co_return false;
        co_await google->initialize();
        co_return co_await platform->canSignIn();
    };
    const Outcome<bool> available = co_await outcomeOf(probe(this, m_platform));
    // Not implemented: the initialisation is not kept.
    if (available.failure && isNotImplemented(available.failure))
        m_init.reset();
    co_return available.value.value_or(false);
}

// Nothing is caught here: a failed initialisation or sign-in reaches the caller, who can pass it
// to isGoogleSignInCancelled().
QCoro::Task<GoogleAccount> GoogleSignIn::signIn()
{
    auto platform = m_platform;
    co_await initialize();
    co_return co_await platform->signIn();
}

} // namespace tavin
