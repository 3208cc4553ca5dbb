// Sign-in requests, the device identity, the device limit and the Telegram
// challenge through the session controller and the TLS test server.
#include "accounts/session_harness.h"

#include "accounts/session/session_rules.h"
#include "backend/backend_error_localization.h"

#include <QRegularExpression>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// Builds a store that holds no session tokens, so a controller over it has no saved session to
// restore. Passing std::nullopt leaves the device id key absent, while a blank string is stored as
// it is, which gives tests both kinds of unusable id. The shared pointer lets a test read the same
// map after the controller has written to it.
std::shared_ptr<FakeSecureValueStore> storeWithoutSession(std::optional<QString> deviceId = kDeviceId)
{
    auto store = std::make_shared<FakeSecureValueStore>();
    store->values.insert(QStringLiteral("client_version_rollout_hash"),
                         QStringLiteral("00112233445566778899aabbccddeeff"));
    if (deviceId)
        store->values.insert(QStringLiteral("account_device_client_id"), *deviceId);
    return store;
}

// Queues the two answers one successful sign-in consumes: the authentication reply, then the
// account snapshot fetched after it. Call it before starting the sign-in. The refresh token is
// derived from the access token, so "access-a" comes with "refresh-access-a", and the "42" is what
// later shows up in the identity "Профиль #42".
void answerSignIn(SessionHarness &h, const std::string &access)
{
    h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer(access, "refresh-" + access, "42")));
    h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
}

// One sign-in operation with what it must put on the wire and what it must leave behind. `method`
// and `set` describe the request; `label` and `identity` are the values expected both in the
// controller and in the settings.
struct RequestRow {
    const char *name;
    std::function<QCoro::Task<bool>(SessionController &)> run;
    usermanager::AuthenticationMethod method;
    const char *label;
    // UTF-8 bytes, since some rows expect Cyrillic text; it has to be read with fromUtf8, unlike
    // the plain ASCII label.
    const char *identity;
    // Names of the optional protobuf fields that must be present. Any other name in optionalFields
    // must be absent, so a row also catches a field sent by mistake.
    std::vector<const char *> set;
};

// Asks protobuf reflection whether a field is present, looking it up by its schema name. The name
// must exist in AuthenticateRequest: FindFieldByName returns null for an unknown one, and HasField
// needs a valid descriptor.
bool fieldIsSet(const usermanager::AuthenticateRequest &request, const std::string &field)
{
    const auto *descriptor = request.GetDescriptor()->FindFieldByName(field);
    return request.GetReflection()->HasField(request, descriptor);
}

} // namespace

TEST(SignIn, RequestTableOverTheSixOperations)
{
    // Registration and sign-in share the wire method and differ only in the stored label. For the
    // phrase rows the expected identity comes from the user id, so the phrase itself never becomes
    // the displayed or saved identity.
    const std::vector<RequestRow> rows = {
        {"email code",
         [](SessionController &c) { return c.signInWithEmailCode("123456", "a@b.org"); },
         usermanager::AUTH_METHOD_EMAIL_CODE,
         "email_otp",
         "a@b.org",
         {"email", "code"}},
        {"email registration",
         [](SessionController &c) { return c.registerWithEmailCode("123456", "a@b.org"); },
         usermanager::AUTH_METHOD_EMAIL_CODE,
         "register_email_otp",
         "a@b.org",
         {"email", "code"}},
        {"login",
         [](SessionController &c) { return c.signInWithLoginPassword("neo", "pass-word-1"); },
         usermanager::AUTH_METHOD_LOGIN_PASSWORD,
         "login_password",
         "neo",
         {"login", "password"}},
        {"login registration without e-mail",
         [](SessionController &c) {
             // Without an e-mail and code, both fields must be missing from the request. The next
             // row passes them and expects four fields instead of two under the same label.
             return c.registerWithLoginPassword(std::nullopt, std::nullopt, "neo", "pass-word-1");
         },
         usermanager::AUTH_METHOD_LOGIN_PASSWORD,
         "register_login_password",
         "neo",
         {"login", "password"}},
        {"login registration with e-mail",
         [](SessionController &c) { return c.registerWithLoginPassword("654321", "a@b.org", "neo", "pass-word-1"); },
         usermanager::AUTH_METHOD_LOGIN_PASSWORD,
         "register_login_password",
         "neo",
         {"login", "password", "email", "code"}},
        {"phrase",
         [](SessionController &c) { return c.signInWithSeedPhrase("abandon ability able"); },
         usermanager::AUTH_METHOD_SEED_PHRASE,
         "seed_phrase",
         "Профиль #42",
         {"seed_phrase"}},
        {"phrase registration",
         [](SessionController &c) { return c.registerWithSeedPhrase("abandon ability able"); },
         usermanager::AUTH_METHOD_SEED_PHRASE,
         "register_seed_phrase",
         "Профиль #42",
         {"seed_phrase"}},
    };
    // The sso_ names appear in no row's `set`, so each of the operations is also checked for not
    // sending them.
    const std::vector<std::string> optionalFields = {"email",       "code",         "login",       "password",
                                                     "seed_phrase", "sso_provider", "sso_subject", "sso_identity_token",
                                                     "sso_nonce"};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness per row keeps the recorded calls separate; with a shared one the check for
        // exactly one authentication call would fail from the second row on.
        SessionHarness h(storeWithoutSession());
        answerSignIn(h, "access-a");
        EXPECT_TRUE(runSync(row.run(h.controller)));
        EXPECT_EQ(h.controller.status(), AuthGateStatus::authorized);

        const auto calls = callsOf(h.server, paths::authenticate);
        // Fatal on purpose, because calls[0] is read right after it.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].path, "/usermanager.UserManager/Authenticate");
        const auto request = calls[0].request<usermanager::AuthenticateRequest>();
        EXPECT_EQ(request.method(), row.method);
        for (const auto &field : optionalFields) {
            // For the "login" row, "login" and "password" are found and give true, while "email"
            // is not found and gives false, so both presence and absence are compared.
            const bool expected = std::find(row.set.begin(), row.set.end(), field) != row.set.end();
            EXPECT_EQ(fieldIsSet(request, field), expected) << field;
        }
        EXPECT_EQ(request.client_device_id(), kDeviceId.toStdString());
        EXPECT_EQ(request.client_device_name(), "Linux PC");
        EXPECT_EQ(request.client_platform(), "linux");
        // Sign-in calls carry no bearer token.
        EXPECT_FALSE(calls[0].header("authorization"));

        EXPECT_EQ(h.controller.authMethod(), QString::fromLatin1(row.label));
        EXPECT_EQ(h.controller.identity(), QString::fromUtf8(row.identity));
        // The label and identity live in two places, the controller's memory and the persisted
        // settings, and both copies have to agree after a sign-in.
        EXPECT_EQ(runSync(SettingsStore::instance().readAuthMethod()), QString::fromLatin1(row.label));
        EXPECT_EQ(runSync(SettingsStore::instance().readAuthIdentity()), QString::fromUtf8(row.identity));
        EXPECT_EQ(h.api.accessToken(), QString("access-a"));
    }
}

// Follows one generated device id through the four kinds of request that carry it: authentication,
// Telegram challenge creation, device limit resolution and a second authentication.
TEST(SignIn, DeviceIdIsMadeOnceABlankOneReplacedAndSentByEverySignInCall)
{
    // An absent id and one of three spaces must be treated alike: each is replaced by a new id of
    // 32 lowercase hexadecimal digits.
    for (const auto &stored : {std::optional<QString>(), std::optional<QString>(QStringLiteral("   "))}) {
        auto store = storeWithoutSession(stored);
        SessionHarness h(store);
        answerSignIn(h, "access-a");
        runSync(h.controller.signInWithLoginPassword("neo", "pass-word-1"));
        // The id is generated, so the test cannot know it beforehand. It is read back after the
        // first sign-in and becomes the expected value for everything below.
        const QString id = store->values.value(QStringLiteral("account_device_client_id"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << id.toStdString();

        // A default response has success false and no challenge, so the call throws. That is
        // enough here, because the request with the device id has already been recorded by the
        // server.
        usermanager::CreateTelegramAuthChallengeResponse created;
        h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created));
        EXPECT_THROW(runSync(h.controller.createTelegramChallenge()), AppException);
        // Puts a pending record in place directly, without a refused sign-in. It is needed because
        // resolveDeviceLimit sends nothing when there is no record, and then there would be no
        // request to inspect.
        h.controller.capturePendingDeviceLimit("login_password", "neo", AuthGateStatus::unauthenticated, false, [] {
            usermanager::AuthenticateResponse refused;
            refused.set_error_code("device_limit_exceeded");
            refused.set_device_limit_ticket("ticket-1");
            // Called only for its side effect: it marks the state message as present even though
            // it stays empty. A refusal without that state is not captured.
            refused.mutable_device_limit_state();
            return refused;
        }());
        // Only the request matters at this point, so the outcome is not checked.
        runSync(h.controller.resolveDeviceLimit("old-device"));
        answerSignIn(h, "access-b");
        // A second sign-in with another method shows that the id is reused. An id made per call
        // would differ from the first one in the loop below.
        runSync(h.controller.signInWithSeedPhrase("abandon ability able"));

        EXPECT_EQ(store->values.value(QStringLiteral("account_device_client_id")), id);
        for (const auto &call : callsOf(h.server, paths::authenticate))
            EXPECT_EQ(call.request<usermanager::AuthenticateRequest>().client_device_id(), id.toStdString());
        // This request names its field device_id, while the others use client_device_id; the value
        // must be the same.
        EXPECT_EQ(callsOf(h.server, paths::createChallenge)
                      .at(0)
                      .request<usermanager::CreateTelegramAuthChallengeRequest>()
                      .device_id(),
                  id.toStdString());
        EXPECT_EQ(callsOf(h.server, paths::resolveDeviceLimit)
                      .at(0)
                      .request<usermanager::ResolveDeviceLimitRequest>()
                      .client_device_id(),
                  id.toStdString());
    }
}

// Two sign-ins overlap and the older one is answered last. The newer one must win, so a late
// success may not replace the tokens, identity or status that are already in place.
TEST(SignIn, TwoSignInsTheFirstAnsweredLastLeaveTheSecondsSession)
{
    auto store = storeWithoutSession();
    SessionHarness h(store);
    auto hold = std::make_shared<Hold>();
    // The held answer is queued first so that the first call takes it. Only one snapshot is
    // queued, by answerSignIn, because only the second sign-in gets far enough to need it.
    h.server.enqueue(paths::authenticate,
                     ScriptedAnswer::reply(signedInAnswer("access-first", "refresh-first", "1")).heldBy(hold));
    answerSignIn(h, "access-second");

    // The task is kept instead of awaited, so the first sign-in stays in flight while the second
    // runs.
    auto first = h.controller.signInWithLoginPassword("first", "pass-word-1");
    // Waits until the server has seen the first call. Otherwise the second sign-in could take the
    // held answer and the two roles would be swapped.
    ASSERT_TRUE(runSync(eventually([&] { return h.calls(paths::authenticate) == 1; })));
    EXPECT_TRUE(runSync(h.controller.signInWithLoginPassword("second", "pass-word-2")));
    // Released only once the second sign-in has completed, which makes the first answer stale when
    // it arrives.
    hold->release();
    // The server answered this call with valid tokens, yet it reports false because a newer
    // sign-in has taken over. The task is moved because it cannot be copied.
    EXPECT_FALSE(runSync(std::move(first)));

    // Tokens are checked in the API client and in the secure store. A stale write to just one of
    // them would leave the running session and the next start with different tokens.
    EXPECT_EQ(h.api.accessToken(), QString("access-second"));
    EXPECT_EQ(h.api.refreshToken(), QString("refresh-access-second"));
    EXPECT_EQ(store->values.value(QStringLiteral("grpc_access_token")), QString("access-second"));
    EXPECT_EQ(store->values.value(QStringLiteral("grpc_refresh_token")), QString("refresh-access-second"));
    EXPECT_EQ(h.controller.identity(), QString("second"));
    EXPECT_EQ(h.controller.status(), AuthGateStatus::authorized);
}

// The failures run one after another on a single controller, so each check of lastError also shows
// that the previous text was replaced.
TEST(SignIn, FailuresAndRefusals)
{
    SessionHarness h(storeWithoutSession());
    // A call failure: the localized sign-in text, signed out.
    h.server.enqueue(paths::authenticate, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    EXPECT_FALSE(runSync(h.controller.signInWithLoginPassword("neo", "pass-word-1")));
    EXPECT_EQ(h.controller.status(), AuthGateStatus::unauthenticated);
    // 14 is the numeric value of gRPC's UNAVAILABLE, so the expected text is built from the same
    // code and message that the scripted failure sends.
    EXPECT_EQ(h.controller.lastError(),
              localizeSignInError(std::make_exception_ptr(GrpcStatusError(14, QStringLiteral("down")))));

    // Success without an access token stores nothing and is a failure.
    usermanager::AuthenticateResponse empty;
    // The success flag alone is not trusted: with no access token the attempt counts as failed,
    // and the error code in the same answer still selects the text.
    empty.set_success(true);
    empty.set_error_code("invalid_credentials");
    h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(empty));
    EXPECT_FALSE(runSync(h.controller.signInWithLoginPassword("neo", "pass-word-1")));
    EXPECT_TRUE(h.controller.isSignedOut());
    EXPECT_EQ(h.controller.lastError(), signInErrorText("invalid_credentials", ""));

    // An unsent e-mail code raises with the text it leaves in lastError.
    usermanager::RequestEmailCodeResponse refused;
    // success stays at its default of false, so this is an ordinary answer that refuses, not a
    // failed call.
    refused.set_error_code("rate_limited");
    h.server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(refused));
    // A try block is used because the message has to be compared as well; the ADD_FAILURE line
    // reports the case where nothing is thrown.
    try {
        runSync(h.controller.requestEmailCode("a@b.org"));
        ADD_FAILURE() << "no failure";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), signInErrorText("rate_limited", ""));
    }
    EXPECT_EQ(h.controller.lastError(), signInErrorText("rate_limited", ""));
}

// Pins the order in which a display name is chosen: usable account attributes first, then the
// identity that was typed, then the user id, then a fixed fallback. The function is static, so no
// harness is needed.
TEST(SignIn, DisplayIdentity)
{
    usermanager::AuthenticateResponse response;
    (*response.mutable_attrs())["login"] = "  ";
    (*response.mutable_attrs())["username"] = " trinity ";
    // The blank "login" is skipped and " trinity " is trimmed, and the result still beats the
    // typed "neo".
    EXPECT_EQ(SessionController::displayIdentity("neo", response), QString("trinity"));
    (*response.mutable_attrs())["user.login"] = placeholderEmail().toUpper().toStdString();
    // The placeholder e-mail is refused as a name even in upper case, so the comparison ignores
    // case and the choice falls through to "username" again.
    EXPECT_EQ(SessionController::displayIdentity("neo", response), QString("trinity"));

    usermanager::AuthenticateResponse bare;
    bare.set_user_id("42");
    // With no attributes, the label "seed_phrase" is not accepted as a name either, so the text is
    // built from user id 42.
    EXPECT_EQ(SessionController::displayIdentity("seed_phrase", bare), QString("Профиль #42"));
    EXPECT_EQ(SessionController::displayIdentity(placeholderEmail(), bare), QString("Профиль #42"));
    // A real typed identity is trimmed and comes before the user id.
    EXPECT_EQ(SessionController::displayIdentity(" neo ", bare), QString("neo"));
    (*bare.mutable_attrs())["user.id"] = "7";
    // Clearing the field leaves the "user.id" attribute as the only source of an id, which gives
    // "#7" instead of "#42".
    bare.clear_user_id();
    EXPECT_EQ(SessionController::displayIdentity("", bare), QString("Профиль #7"));
    // Nothing at all to go on: the fixed text is the last resort, so the result is never empty.
    EXPECT_EQ(SessionController::displayIdentity("", usermanager::AuthenticateResponse()), QString("Seed аккаунт"));
}

// ---- Device limit ----

namespace {

// Builds a refused authentication. With `state` false the device limit message is left out
// entirely, not sent empty, because its presence is one of the conditions for capturing the
// refusal.
usermanager::AuthenticateResponse deviceLimitRefusal(const std::string &code, const std::string &ticket, bool state)
{
    usermanager::AuthenticateResponse refused;
    refused.set_success(false);
    refused.set_error_code(code);
    refused.set_device_limit_ticket(ticket);
    if (state) {
        auto *limit = refused.mutable_device_limit_state();
        limit->set_effective_limit(2);
        auto *old = limit->add_devices();
        old->set_device_id("old-device");
        old->set_device_name("Old laptop");
        // The second device has only its current flag set, standing for this machine next to the
        // old laptop that can be removed.
        limit->add_devices()->set_current(true);
    }
    return refused;
}

} // namespace

// A refusal becomes a pending record only when code, ticket and state all qualify. Otherwise it is
// an ordinary failed sign-in with an error text.
TEST(DeviceLimit, CapturedOnlyForTheExactCodeWithTicketAndState)
{
    struct Row {
        const char *code;
        const char *ticket;
        bool state;
        bool captured;
    };
    // The first row is the only one captured, and each of the others spoils one condition: a
    // leading space in the code, different letter case, a blank ticket, a missing state. The code
    // is therefore matched exactly, without trimming or case folding.
    const Row rows[] = {
        {"device_limit_exceeded", "ticket-1", true, true},   {" device_limit_exceeded", "ticket-1", true, false},
        {"Device_Limit_Exceeded", "ticket-1", true, false},  {"device_limit_exceeded", "  ", true, false},
        {"device_limit_exceeded", "ticket-1", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.code) + "/" + row.ticket);
        SessionHarness h(storeWithoutSession());
        h.server.enqueue(paths::authenticate,
                         ScriptedAnswer::reply(deviceLimitRefusal(row.code, row.ticket, row.state)));
        EXPECT_FALSE(runSync(h.controller.signInWithLoginPassword("neo", "pass-word-1")));
        EXPECT_EQ(h.controller.status(), AuthGateStatus::unauthenticated);
        EXPECT_EQ(static_cast<bool>(h.controller.pendingDeviceLimit()), row.captured);
        // The error text is set whether or not the refusal was captured, so it does not depend on
        // a record being made.
        EXPECT_EQ(h.controller.lastError(), signInErrorText(row.code, ""));
        if (row.captured) {
            // The record keeps what the later resolution cannot learn from its own arguments: the
            // ticket, the label and identity of the attempt, and the status to fall back to.
            const auto &pending = *h.controller.pendingDeviceLimit();
            EXPECT_EQ(pending.deviceLimitTicket, QString("ticket-1"));
            EXPECT_EQ(pending.authMethod, QString("login_password"));
            EXPECT_EQ(pending.identity, QString("neo"));
            EXPECT_EQ(pending.fallbackStatus, AuthGateStatus::unauthenticated);
            EXPECT_FALSE(pending.isReauthentication);
            ASSERT_TRUE(h.controller.deviceLimitState());
            EXPECT_EQ(h.controller.deviceLimitState()->effective_limit(), 2);
        }
    }
}

// Walks one record through its life: made by a refused sign-in, kept over a failed call, used up
// by a successful one, and then gone.
TEST(DeviceLimit, ResolutionSendsItsFieldsAndCompletesTheSignIn)
{
    auto store = storeWithoutSession();
    SessionHarness h(store);
    h.server.enqueue(paths::authenticate,
                     ScriptedAnswer::reply(deviceLimitRefusal("device_limit_exceeded", "ticket-1", true)));
    runSync(h.controller.signInWithLoginPassword("neo", "pass-word-1"));
    ASSERT_TRUE(h.controller.pendingDeviceLimit());

    // A failed call keeps the record.
    h.server.enqueue(paths::resolveDeviceLimit, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    // Keeping the record means the user can try again with the same ticket without signing in a
    // second time.
    EXPECT_FALSE(runSync(h.controller.resolveDeviceLimit("old-device")));
    EXPECT_TRUE(h.controller.pendingDeviceLimit());
    EXPECT_EQ(h.controller.lastError(),
              localizeSignInError(std::make_exception_ptr(GrpcStatusError(14, QStringLiteral("down")))));

    // Success, then the backend cannot be reached: the session stands.
    h.server.enqueue(paths::resolveDeviceLimit, ScriptedAnswer::reply(signedInAnswer("access-r", "refresh-r", "42")));
    h.server.enqueue(paths::snapshot, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    // The snapshot failure comes after the tokens were granted, so the result is still true, the
    // status is authorized and the new token is stored.
    EXPECT_TRUE(runSync(h.controller.resolveDeviceLimit("old-device")));
    EXPECT_EQ(h.controller.status(), AuthGateStatus::authorized);
    EXPECT_FALSE(h.controller.pendingDeviceLimit());
    // resolveDeviceLimit is given only a device id, so "neo" has to come from the pending record
    // of the refused attempt.
    EXPECT_EQ(h.controller.identity(), QString("neo"));
    EXPECT_EQ(store->values.value(QStringLiteral("grpc_access_token")), QString("access-r"));

    const auto calls = callsOf(h.server, paths::resolveDeviceLimit);
    ASSERT_EQ(calls.size(), 2u);
    // Index 1 is the second call, the one that succeeded; index 0 is the failed attempt.
    const auto request = calls[1].request<usermanager::ResolveDeviceLimitRequest>();
    const auto *descriptor = request.GetDescriptor();
    // The order in which the message declares its fields. The loop compares names by position, and
    // at() throws if the schema gains a field that is not listed here.
    const std::vector<std::string> order = {"device_limit_ticket", "remove_device_id", "client_device_id",
                                            "client_device_name", "client_platform"};
    for (int i = 0; i < descriptor->field_count(); ++i)
        EXPECT_EQ(descriptor->field(i)->name(), order.at(i));
    EXPECT_EQ(request.device_limit_ticket(), "ticket-1");
    EXPECT_EQ(request.remove_device_id(), "old-device");
    EXPECT_EQ(request.client_device_id(), kDeviceId.toStdString());
    EXPECT_EQ(request.client_device_name(), "Linux PC");
    EXPECT_EQ(request.client_platform(), "linux");
    // Without a record nothing is sent.
    EXPECT_FALSE(runSync(h.controller.resolveDeviceLimit("old-device")));
    // The count stays at two because the successful resolution removed the record, so the last
    // call ended before reaching the server.
    EXPECT_EQ(h.calls(paths::resolveDeviceLimit), 2u);
}

// ---- Telegram ----

TEST(TelegramChallenge, CreatePollCancelAndSignIn)
{
    auto store = storeWithoutSession();
    SessionHarness h(store);

    // A challenge that claims success but has no secret is unusable, since polling sends the
    // secret, so creation must throw. There is no error code either, which is why the expected
    // text is derived from an empty code and the message.
    usermanager::CreateTelegramAuthChallengeResponse noSecret;
    noSecret.set_success(true);
    noSecret.set_challenge_id("c-1");
    noSecret.set_message("challenge not found");
    h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(noSecret));
    try {
        runSync(h.controller.createTelegramChallenge());
        ADD_FAILURE() << "no failure";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), localizeTelegramSignInErrorCode(QString(), QStringLiteral("challenge not found")));
    }

    usermanager::CreateTelegramAuthChallengeResponse created;
    created.set_success(true);
    created.set_challenge_id("c-1");
    created.set_challenge_secret("challenge-secret-1");
    created.set_status(usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING);
    created.set_expires_at_unix(kNowSeconds + 300);
    created.set_bot_username("TavinBot");
    created.set_message("ready");
    h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created));
    // The result is reused below for polling, cancelling and signing in, so it has to carry the id
    // and secret forward.
    const auto challenge = runSync(h.controller.createTelegramChallenge());
    EXPECT_EQ(challenge.phase, TelegramAuthChallengePhase::pending);
    EXPECT_EQ(challenge.message, QString("ready"));
    ASSERT_TRUE(challenge.expiresAt);
    EXPECT_EQ(challenge.expiresAt->toSecsSinceEpoch(), kNowSeconds + 300);

    // Status 9 is unknown to this client; a time past QDateTime's range is none.
    usermanager::GetTelegramAuthChallengeResponse polled;
    polled.set_success(true);
    polled.set_challenge_id("c-1");
    polled.set_confirmed_at_unix(std::numeric_limits<std::int64_t>::max());
    // The status is appended as raw bytes to get a value outside the known ones. 0x20 is the
    // protobuf tag for field 4 as a varint (4 << 3 | 0 = 32) and 0x09 is its value. The explicit
    // length of 2 takes exactly these bytes.
    std::string wire = polled.SerializeAsString() + std::string("\x20\x09", 2);
    usermanager::GetTelegramAuthChallengeResponse withStatus9;
    ASSERT_TRUE(withStatus9.ParseFromString(wire));
    h.server.enqueue(paths::getChallenge, ScriptedAnswer::reply(withStatus9));
    const auto unknown = runSync(h.controller.pollTelegramChallenge(challenge));
    // An unrecognized status maps to its own phase instead of failing the poll or passing for a
    // known one.
    EXPECT_EQ(unknown.phase, TelegramAuthChallengePhase::unknown);
    EXPECT_FALSE(unknown.confirmedAt);
    // The poll answer contains neither the secret nor the bot name, so both must be carried over
    // from the challenge passed in. Losing the secret here would break the next poll.
    EXPECT_EQ(unknown.challengeSecret, QString("challenge-secret-1"));
    EXPECT_EQ(unknown.botUsername, QString("TavinBot"));
    const auto pollRequest =
        callsOf(h.server, paths::getChallenge).at(0).request<usermanager::GetTelegramAuthChallengeRequest>();
    EXPECT_EQ(pollRequest.challenge_secret(), "challenge-secret-1");

    usermanager::CancelTelegramAuthChallengeResponse canceled;
    canceled.set_success(true);
    canceled.set_status(usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CANCELED);
    h.server.enqueue(paths::cancelChallenge, ScriptedAnswer::reply(canceled));
    EXPECT_EQ(runSync(h.controller.cancelTelegramChallenge(challenge)).phase, TelegramAuthChallengePhase::canceled);

    // A copy with a Telegram username added. The phase is still pending, so the exchange goes
    // ahead whatever phase the local copy shows; the server's answer decides.
    auto confirmed = challenge;
    confirmed.telegramUsername = QStringLiteral("neo_tg");
    h.server.enqueue(paths::exchangeChallenge, ScriptedAnswer::reply(signedInAnswer("access-tg", "refresh-tg", "42")));
    h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    EXPECT_TRUE(runSync(h.controller.signInWithTelegram(confirmed)));
    EXPECT_EQ(h.controller.authMethod(), QString("telegram"));
    // The username from the challenge is used as the identity, not the profile text that user id
    // 42 would give.
    EXPECT_EQ(h.controller.identity(), QString("neo_tg"));
    EXPECT_EQ(store->values.value(QStringLiteral("grpc_access_token")), QString("access-tg"));

    // A failed exchange: the Telegram text, signed out.
    h.server.enqueue(paths::exchangeChallenge, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    // The controller is authorized from the exchange just above, so this also shows that a failed
    // exchange ends in the signed-out state instead of keeping the earlier status.
    EXPECT_FALSE(runSync(h.controller.signInWithTelegram(challenge)));
    EXPECT_EQ(h.controller.status(), AuthGateStatus::unauthenticated);
    EXPECT_EQ(h.controller.lastError(),
              localizeTelegramSignInError(std::make_exception_ptr(GrpcStatusError(14, QStringLiteral("down")))));
}

// copyWith always takes a message and a phase, and the remaining arguments are optional: those
// left out keep the old value. The original challenge is not changed.
TEST(TelegramChallenge, CopyRule)
{
    TelegramAuthChallenge challenge;
    challenge.expiresAt = QDateTime::fromSecsSinceEpoch(100);
    challenge.errorCode = QStringLiteral("old");
    // Only the two required values are given, so the expiry of 100 seconds and the error code
    // "old" must survive.
    const auto kept = challenge.copyWith(QStringLiteral("m"), TelegramAuthChallengePhase::confirmed);
    EXPECT_EQ(kept.message, QString("m"));
    EXPECT_EQ(kept.phase, TelegramAuthChallengePhase::confirmed);
    EXPECT_EQ(kept.expiresAt, challenge.expiresAt);
    EXPECT_EQ(kept.errorCode, QString("old"));
    // The arguments are positional, so std::nullopt fills the two places that are skipped to reach
    // the username and error code. The expiry goes from 100 to 200.
    const auto replaced =
        challenge.copyWith(QString(), TelegramAuthChallengePhase::pending, QDateTime::fromSecsSinceEpoch(200),
                           std::nullopt, std::nullopt, QStringLiteral("neo"), QStringLiteral("new"));
    EXPECT_EQ(replaced.expiresAt->toSecsSinceEpoch(), 200);
    EXPECT_EQ(replaced.telegramUsername, QString("neo"));
    EXPECT_EQ(replaced.errorCode, QString("new"));
    // These texts are pinned as the type name, a dot and the value name, so renaming an enumerator
    // must not silently change them.
    EXPECT_EQ(authGateStatusText(AuthGateStatus::noSubscription), QString("AuthGateStatus.noSubscription"));
    EXPECT_EQ(telegramAuthChallengePhaseText(TelegramAuthChallengePhase::canceled),
              QString("TelegramAuthChallengePhase.canceled"));
}

// The device limit state is held by the controller and replaced only by an answer that brings a
// new one; here it goes from 3, through a failed call, to 2.
TEST(DeviceLimit, AccountDevicesKeepTheHeldStateWhenTheListFails)
{
    SessionHarness h;
    usermanager::ListAccountDevicesResponse listed;
    listed.set_success(true);
    listed.mutable_device_limit_state()->set_effective_limit(3);
    h.server.enqueue("/usermanager.UserManager/ListAccountDevices", ScriptedAnswer::reply(listed));
    ASSERT_TRUE(runSync(h.controller.loadAccountDevices()));
    h.server.enqueue("/usermanager.UserManager/ListAccountDevices",
                     ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    // The failed list neither throws nor returns nothing: the caller gets the state from the
    // previous successful call, with its limit of 3.
    const auto kept = runSync(h.controller.loadAccountDevices());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->effective_limit(), 3);
    ASSERT_TRUE(h.controller.deviceLimitState());
    EXPECT_EQ(h.controller.deviceLimitState()->effective_limit(), 3);

    usermanager::RemoveAccountDeviceResponse removed;
    removed.set_success(true);
    removed.mutable_device_limit_state()->set_effective_limit(2);
    h.server.enqueue("/usermanager.UserManager/RemoveAccountDevice", ScriptedAnswer::reply(removed));
    EXPECT_TRUE(runSync(h.controller.removeAccountDevice("old-device")).success());
    // The removal's own answer updates the held state from 3 to 2, with no further list call.
    EXPECT_EQ(h.controller.deviceLimitState()->effective_limit(), 2);
}
