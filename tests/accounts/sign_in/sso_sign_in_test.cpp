// Sign-in with Apple and Google over scripted platforms, the Authenticate
// request against the TLS test server, and the Linux platforms' answers.
#include "accounts/session_harness.h"

#include "accounts/sign_in/sso_sign_in.h"

#include <stdexcept>

using namespace tavin;
using namespace tavin::test;

namespace {

// Replaces the random source by a byte sequence a test can predict: the first call for 32 bytes
// yields 0 to 31, the next 32 to 63, and so on. The expected nonce can then be written down by
// hand.
class CountingRandom : public SecureRandom {
public:
    QByteArray bytes(int count) override
    {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out.append(char(m_next++));
        return out;
    }

private:
    // Kept between calls, so a later nonce goes on where the earlier one stopped. Being eight bits
    // wide, it goes from 255 back to 0.
    quint8 m_next = 0;
};

// Answers what the test sets; records the nonce it was asked with.
class ScriptedApple : public AppleSignInPlatform {
public:
    QCoro::Task<std::optional<bool>> isAvailable() override
    {
        // Thrown inside a coroutine, so the exception is stored in the task and reaches the caller
        // at its co_await, as a failed platform call would.
        if (availabilityFails)
            throw std::runtime_error("platform channel closed");
        co_return available;
    }
    QCoro::Task<AppleIdCredentialAnswer> requestCredential(QStringList scopes, QString nonce) override
    {
        // Recorded before the failure check, so a request that ends in an exception still leaves
        // its scopes and nonce behind.
        requestedScopes = scopes;
        nonces << nonce;
        if (failure)
            std::rethrow_exception(failure);
        co_return answer;
    }

    // Three states: no value, false and true. The adapter has to turn the missing value into
    // false.
    std::optional<bool> available;
    bool availabilityFails = false;
    AppleIdCredentialAnswer answer;
    // Null means that the answer is returned. As an exception_ptr it can carry both the typed
    // authorization error and a plain runtime_error, with the type intact when rethrown.
    std::exception_ptr failure;
    QStringList requestedScopes;
    QStringList nonces;
};

// Counts initialisations and keeps the ids they were called with, which shows from outside whether
// the adapter remembers that it has initialised. Its sign-in yields an account unless a failure is
// set.
class ScriptedGoogle : public GoogleSignInPlatform {
public:
    QCoro::Task<bool> supportsSignIn() override { co_return supports; }
    QCoro::Task<> initialize(QString clientId, std::optional<QString> serverClientId) override
    {
        ++initializations;
        lastClientId = clientId;
        lastServerClientId = serverClientId;
        // The old value is compared and then lowered. With 1 set, the first call sees 1 and
        // throws; the second sees 0 and succeeds. Further calls take the counter below zero, which
        // also succeeds.
        if (initNotImplemented-- > 0)
            throw SignInNotImplemented("init");
        co_return;
    }
    QCoro::Task<bool> canSignIn() override { co_return true; }
    QCoro::Task<GoogleAccount> signIn() override
    {
        if (signInFailure)
            std::rethrow_exception(signInFailure);
        co_return GoogleAccount{"g-1", "neo@example.org", std::nullopt};
    }

    bool supports = true;
    int initNotImplemented = 0;
    int initializations = 0;
    QString lastClientId;
    std::optional<QString> lastServerClientId;
    std::exception_ptr signInFailure;
};

} // namespace

// Pins the alphabet at its seams: ten digits at 0 to 9, A to V at 10 to 31, X to Z at 32 to 34, a
// to z at 35 to 60 and three signs from 61. Without W that makes 10 + 25 + 26 + 3 = 64, so six
// bits select exactly one character.
TEST(AppleNonce, ThirtyTwoCharactersOfTheAlphabetWithoutW)
{
    const QString &alphabet = appleNonceAlphabet();
    ASSERT_EQ(alphabet.size(), 64);
    EXPECT_FALSE(alphabet.contains(u'W'));
    EXPECT_EQ(alphabet.at(0), u'0');
    EXPECT_EQ(alphabet.at(9), u'9');
    EXPECT_EQ(alphabet.at(10), u'A');
    EXPECT_EQ(alphabet.at(31), u'V');
    EXPECT_EQ(alphabet.at(32), u'X');
    EXPECT_EQ(alphabet.at(34), u'Z');
    EXPECT_EQ(alphabet.at(35), u'a');
    EXPECT_EQ(alphabet.at(60), u'z');
    EXPECT_EQ(alphabet.mid(61), "-._");

    // Bytes 0..31 and 64..95 pick the same characters: only the low six bits count.
    CountingRandom counting;
    const QString first = generateAppleNonce(counting);
    EXPECT_EQ(first, alphabet.left(32));
    // The result is dropped on purpose: this call uses up bytes 32 to 63, so that the next one
    // starts at 64.
    generateAppleNonce(counting);
    EXPECT_EQ(generateAppleNonce(counting), first);

    // The default source cannot be predicted, so only the length and the membership in the
    // alphabet are checked, over several nonces.
    for (int i = 0; i < 50; ++i) {
        const QString nonce = generateAppleNonce();
        ASSERT_EQ(nonce.size(), 32);
        for (const QChar c : nonce)
            ASSERT_TRUE(alphabet.contains(c)) << nonce.toStdString();
    }
}

TEST(SsoCancellation, OnlyTheCancelCodeOrACancelTextCounts)
{
    // Each error goes through both classifiers; the two flags are their expected answers.
    struct Row {
        const char *name;
        std::exception_ptr error;
        bool apple;
        bool google;
    };
    // For the typed Apple error the code decides alone: "failed" stays a failure even with a
    // cancel text. For other exceptions the text decides, regardless of case. The wordings belong
    // to one provider each: "User cancelled authorization" counts for Apple and not for Google,
    // "Sign in cancelled" the other way round.
    const std::vector<Row> rows = {
        {"apple code canceled", std::make_exception_ptr(AppleAuthorizationError("canceled", "x")), true, false},
        {"apple code failed with a cancel text",
         std::make_exception_ptr(AppleAuthorizationError("failed", "AuthorizationErrorCode.canceled")), false, false},
        {"other error, mixed-case apple text",
         std::make_exception_ptr(std::runtime_error("PlatformException(AuthorizationErrorCode.CANCELED)")), true,
         false},
        {"apple user text", std::make_exception_ptr(std::runtime_error("User cancelled authorization")), true, false},
        {"google code", std::make_exception_ptr(std::runtime_error("GoogleSignInExceptionCode.canceled")), false, true},
        {"google text", std::make_exception_ptr(std::runtime_error("Sign in cancelled")), false, true},
        {"plain failure", std::make_exception_ptr(std::runtime_error("network down")), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isAppleSignInCancelled(row.error), row.apple);
        EXPECT_EQ(isGoogleSignInCancelled(row.error), row.google);
    }
}

TEST(AppleSignIn, CredentialBecomesAnSsoAuthenticateWithTheSameNonce)
{
    // The first fields are what the platform returns, the last three what the session and the
    // request must show for it.
    struct Row {
        const char *name;
        bool registration;
        std::optional<QString> email;
        std::optional<QString> user;
        const char *label;
        const char *identity;
        const char *subject;
    };
    // Without an e-mail the identity falls back to "Apple" and the subject is empty. With one, the
    // trimmed e-mail is the identity. The label depends on whether the flow was a registration.
    for (const Row &row :
         {Row{"sign-in without e-mail or user", false, std::nullopt, std::nullopt, "apple_sso", "Apple", ""},
          Row{"registration with both", true, QString(" neo@icloud.com "), QString("apple-user-7"),
              "register_apple_sso", "neo@icloud.com", "apple-user-7"}}) {
        SCOPED_TRACE(row.name);
        auto apple = std::make_shared<ScriptedApple>();
        // The blanks must be gone by the time the token reaches the request.
        apple->answer.identityToken = QStringLiteral("  id-token  ");
        apple->answer.email = row.email;
        apple->answer.userIdentifier = row.user;
        // The adapter shares the scripted platform with this test, which reads the recorded nonces
        // after the flow has run. The second slot, for Google, stays empty.
        SessionHarness h(signedOutStore(), std::nullopt, {std::make_shared<AppleSignIn>(apple), {}});
        h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("a-1", "r-1", "42")));
        h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));

        EXPECT_TRUE(runSync(row.registration ? h.controller.registerWithApple() : h.controller.signInWithApple()));
        EXPECT_EQ(apple->requestedScopes, QStringList{"email"});
        ASSERT_EQ(apple->nonces.size(), 1);
        const auto calls = callsOf(h.server, paths::authenticate);
        ASSERT_EQ(calls.size(), 1u);
        usermanager::AuthenticateRequest request;
        // Parses the bytes the server received, so the checks cover what was really sent and not
        // an object inside the client.
        ASSERT_TRUE(request.ParseFromString(calls[0].requestBytes));
        EXPECT_EQ(request.method(), usermanager::AUTH_METHOD_SSO);
        EXPECT_EQ(request.sso_provider(), "apple");
        // Presence is checked apart from the value: in the first row the subject is sent, but as
        // an empty string.
        EXPECT_TRUE(request.has_sso_subject());
        EXPECT_EQ(request.sso_subject(), row.subject);
        EXPECT_EQ(request.sso_identity_token(), "id-token");
        // The platform and the server must get the same text. A second nonce generated for the
        // request, or a changed form of the first, would fail here.
        EXPECT_EQ(QString::fromStdString(request.sso_nonce()), apple->nonces[0]);
        EXPECT_EQ(request.client_device_id(), kDeviceId.toStdString());
        EXPECT_EQ(h.controller.identity(), QString(row.identity));
        EXPECT_EQ(h.controller.authMethod(), QString(row.label));
    }
}

TEST(AppleSignIn, CancellationIsQuietAndOtherFailuresLeaveTheirText)
{
    auto apple = std::make_shared<ScriptedApple>();
    // Both attempts share one controller, so the second also proves that the cancelled flag of the
    // first is reset.
    SessionHarness h(signedOutStore(), std::nullopt, {std::make_shared<AppleSignIn>(apple), {}});

    apple->failure = std::make_exception_ptr(AppleAuthorizationError("canceled", "The user canceled."));
    EXPECT_FALSE(runSync(h.controller.signInWithApple()));
    EXPECT_TRUE(h.controller.cancelledByUser());
    EXPECT_FALSE(h.controller.lastError());

    // An answer without a token is a failure of its own, with its text kept.
    apple->failure = nullptr;
    // Blanks only: after trimming nothing is left, which counts as a missing token.
    apple->answer.identityToken = QStringLiteral("   ");
    EXPECT_FALSE(runSync(h.controller.signInWithApple()));
    EXPECT_FALSE(h.controller.cancelledByUser());
    EXPECT_EQ(h.controller.lastError(), QString("Apple did not return an identity token."));
    // Covers both attempts: neither a cancellation nor a missing token may lead to a request.
    EXPECT_EQ(h.calls(paths::authenticate), 0u);
}

TEST(SsoProbes, LinuxOffersNeitherAndFailingPlatformsAnswerFalse)
{
    // No adapters are passed, so the harness's defaults answer. A sign-in that is not offered
    // fails without being reported as cancelled by the user.
    SessionHarness onLinux(signedOutStore());
    EXPECT_FALSE(runSync(onLinux.controller.isAppleSignInAvailable()));
    EXPECT_FALSE(runSync(onLinux.controller.isGoogleSignInAvailable()));
    EXPECT_FALSE(runSync(onLinux.controller.signInWithApple()));
    EXPECT_FALSE(onLinux.controller.cancelledByUser());

    for (const std::optional<bool> answer :
         {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        auto apple = std::make_shared<ScriptedApple>();
        apple->available = answer;
        AppleSignIn adapter(apple);
        EXPECT_EQ(runSync(adapter.isAvailable()), answer.value_or(false));
    }
    auto failing = std::make_shared<ScriptedApple>();
    failing->availabilityFails = true;
    // The temporary adapter lives until the end of the full expression, and runSync has its result
    // before that.
    EXPECT_FALSE(runSync(AppleSignIn(failing).isAvailable()));
}

TEST(GoogleSignIn, NotImplementedForgetsTheInitialisationOtherwiseItIsKept)
{
    auto google = std::make_shared<ScriptedGoogle>();
    // The first probe initialises, fails and forgets it. The second initialises again and
    // succeeds, and the third reuses that: three probes, two initialisations.
    google->initNotImplemented = 1;
    GoogleSignIn adapter(google, QStringLiteral("client-1.apps.googleusercontent.com"));
    EXPECT_FALSE(runSync(adapter.isAvailable()));
    EXPECT_TRUE(runSync(adapter.isAvailable()));
    EXPECT_TRUE(runSync(adapter.isAvailable()));
    EXPECT_EQ(google->initializations, 2);
    EXPECT_EQ(google->lastClientId, "client-1.apps.googleusercontent.com");
    EXPECT_EQ(google->lastServerClientId, std::nullopt);

    // Only the initialisation is remembered. Support is asked for again, so a later "no" still
    // turns the answer to false.
    google->supports = false;
    EXPECT_FALSE(runSync(adapter.isAvailable()));
}

TEST(GoogleSignIn, NeverEndsInASessionCancellationIsQuietFailuresKeepTheirText)
{
    auto google = std::make_shared<ScriptedGoogle>();
    // No failure is set yet, so the platform does return an account. The sign-in still yields
    // false, with neither an error text nor the cancelled flag.
    SessionHarness h(signedOutStore(), std::nullopt, {{}, std::make_shared<GoogleSignIn>(google)});
    EXPECT_FALSE(runSync(h.controller.signInWithGoogle()));
    EXPECT_FALSE(h.controller.cancelledByUser());
    EXPECT_FALSE(h.controller.lastError());

    google->signInFailure = std::make_exception_ptr(std::runtime_error("sign in canceled"));
    EXPECT_FALSE(runSync(h.controller.signInWithGoogle()));
    EXPECT_TRUE(h.controller.cancelledByUser());

    // Follows a cancelled attempt on the same controller, so the flag has to be cleared and the
    // text of the new failure kept unchanged.
    google->signInFailure = std::make_exception_ptr(std::runtime_error("Account picker crashed"));
    EXPECT_FALSE(runSync(h.controller.signInWithGoogle()));
    EXPECT_FALSE(h.controller.cancelledByUser());
    EXPECT_EQ(h.controller.lastError(), QString("Account picker crashed"));
    EXPECT_EQ(h.calls(paths::authenticate), 0u);
}
