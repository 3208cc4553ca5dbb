// Account security: freshness on the monotonic clock, the four actions and
// their requests, the result mapping and the section's handlers, against the
// TLS test server.
#include "accounts/security/security_test_rig.h"
#include "accounts/sign_in_flows_rig.h"

#include "accounts/security/security_texts.h"

#include "backend/backend_error_localization.h"

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// Adds up the calls to all four account actions, so zero means that none of them reached the
// server.
size_t securityCalls(const SecurityRig &rig)
{
    return rig.h.calls(paths::setLoginPassword) + rig.h.calls(paths::requestEmailLinkCode)
        + rig.h.calls(paths::confirmEmailLink) + rig.h.calls(paths::linkTelegram);
}

} // namespace

TEST(AccountSecurityFreshness, TenWholeMinutesOnTheMonotonicClock)
{
    SecurityRig rig;
    // With no confirmation time there is nothing to measure from, and that counts as stale.
    EXPECT_FALSE(rig.controller.isFresh()) << "never confirmed";
    rig.confirmNow();
    ASSERT_TRUE(rig.controller.state().confirmedAt.has_value());

    // The wall clock set back an hour changes nothing: only the monotonic time counts.
    rig.h.clock.advance(-1h);
    // One millisecond short of ten minutes. The next step lands exactly on 10:00, which is already
    // stale, so the limit itself lies outside the window.
    rig.monotonic.advance(9min + 59s + 999ms);
    EXPECT_TRUE(rig.controller.isFresh()) << "9:59 is fresh";
    rig.monotonic.advance(1ms);
    EXPECT_FALSE(rig.controller.isFresh()) << "10:00 is stale";

    rig.confirmNow();
    EXPECT_TRUE(rig.controller.isFresh());
    // Clearing removes the stored time itself, so freshness ends at once, however recent the
    // confirmation was.
    rig.controller.clearConfirmation();
    EXPECT_FALSE(rig.controller.isFresh());
    EXPECT_FALSE(rig.controller.state().confirmedAt.has_value());
}

TEST(AccountSecurityFreshness, StaleActionsRaiseBeforeAnythingIsSent)
{
    // This rig is never confirmed. The inputs are well formed, so freshness is the one reason left
    // for the refusals.
    SecurityRig rig;
    TelegramAuthChallenge challenge;
    challenge.challengeId = "challenge-1";
    challenge.challengeSecret = "challenge-secret-1";
    // The controller throws here and does not return a failed AccountActionResult, so callers have
    // to handle a stale session apart from a refusal by the server.
    EXPECT_THROW(runSync(rig.controller.setLoginPassword("bob", "pass-word-1")), FreshSessionRequiredException);
    EXPECT_THROW(runSync(rig.controller.requestEmailLinkCode("a@b.com")), FreshSessionRequiredException);
    EXPECT_THROW(runSync(rig.controller.confirmEmailLink("123456", "a@b.com")), FreshSessionRequiredException);
    EXPECT_THROW(runSync(rig.controller.linkTelegram(challenge)), FreshSessionRequiredException);
    EXPECT_EQ(securityCalls(rig), 0u);
}

TEST(AccountSecurityActions, RequestsCarryTheNormalisedFieldsAndSuccessUpdatesTheState)
{
    SecurityRig rig;
    // Confirmed before the signal is connected, so the confirmation itself cannot add to the count
    // of notifications.
    rig.confirmNow();
    int notified = 0;
    QObject::connect(&rig.controller, &AccountSecurityController::stateChanged, [&] { ++notified; });
    // Answers are queued by path, so the order of queuing across different paths does not matter.
    rig.h.server.enqueue(
        paths::requestEmailLinkCode,
        ScriptedAnswer::reply(answered<usermanager::RequestAccountEmailLinkCodeResponse>(true, "Sent")));
    rig.h.server.enqueue(paths::confirmEmailLink,
                         ScriptedAnswer::reply(answered<usermanager::ConfirmAccountEmailLinkResponse>(true)));
    rig.h.server.enqueue(paths::setLoginPassword,
                         ScriptedAnswer::reply(answered<usermanager::SetAccountLoginPasswordResponse>(true)));
    rig.h.server.enqueue(paths::linkTelegram,
                         ScriptedAnswer::reply(answered<usermanager::LinkTelegramAccountResponse>(true)));

    const AccountActionResult sent = runSync(rig.controller.requestEmailLinkCode("  A@B.COM "));
    EXPECT_TRUE(sent.ok);
    EXPECT_EQ(sent.message, QString("Sent"));
    EXPECT_FALSE(rig.controller.state().email.has_value()) << "a code request changes nothing";
    EXPECT_TRUE(runSync(rig.controller.confirmEmailLink(" AbC123 ", " A@B.COM")).ok);
    // The login loses its outer spaces, but spaces in a password are part of it and have to reach
    // the server unchanged.
    EXPECT_TRUE(runSync(rig.controller.setLoginPassword("  bob ", " pass-word-1 ")).ok);
    TelegramAuthChallenge challenge;
    challenge.challengeId = "challenge-1";
    challenge.challengeSecret = "challenge-secret-1";
    EXPECT_TRUE(runSync(rig.controller.linkTelegram(challenge)).ok);

    const auto code = requestOf<usermanager::RequestAccountEmailLinkCodeRequest>(
        callsOf(rig.h.server, paths::requestEmailLinkCode).at(0));
    EXPECT_EQ(code.email(), "a@b.com");
    const auto confirm =
        requestOf<usermanager::ConfirmAccountEmailLinkRequest>(callsOf(rig.h.server, paths::confirmEmailLink).at(0));
    EXPECT_EQ(confirm.email(), "a@b.com");
    EXPECT_EQ(confirm.code(), "AbC123") << "trimmed, its case kept";
    const auto login =
        requestOf<usermanager::SetAccountLoginPasswordRequest>(callsOf(rig.h.server, paths::setLoginPassword).at(0));
    EXPECT_EQ(login.login(), "bob");
    EXPECT_EQ(login.password(), " pass-word-1 ") << "the password exactly as typed";
    const auto link =
        requestOf<usermanager::LinkTelegramAccountRequest>(callsOf(rig.h.server, paths::linkTelegram).at(0));
    EXPECT_EQ(link.challenge_id(), "challenge-1");
    EXPECT_EQ(link.challenge_secret(), "challenge-secret-1");
    // Goes over every call the server received, so an action sent without the access token is
    // caught whichever it is.
    for (const auto &call : rig.h.server.calls())
        EXPECT_EQ(call.header("authorization"), std::optional<std::string>("Bearer access-1")) << call.path;

    const AccountSecurityState &state = rig.controller.state();
    // The state holds the normalised values that were sent, not the text as typed.
    EXPECT_EQ(state.email, QString("a@b.com"));
    EXPECT_EQ(state.login, QString("bob"));
    EXPECT_TRUE(state.passwordConfigured);
    EXPECT_TRUE(state.telegramLinked);
    // Four actions succeed but three signals come: requesting a code does not change the state,
    // while the email, the login and Telegram each do.
    EXPECT_EQ(notified, 3);
}

TEST(AccountSecurityActions, RefusalsAndFailuresBecomeResults)
{
    SecurityRig rig;
    rig.confirmNow();
    // Four answers for one path, used up in this order by the four calls below: a known code, no
    // details at all, a transport failure, and a request for a fresh session.
    rig.h.server.enqueue(paths::setLoginPassword,
                         ScriptedAnswer::reply(answered<usermanager::SetAccountLoginPasswordResponse>(
                             false, "raw backend text", "login_already_taken")));
    rig.h.server.enqueue(paths::setLoginPassword,
                         ScriptedAnswer::reply(answered<usermanager::SetAccountLoginPasswordResponse>(false)));
    rig.h.server.enqueue(paths::setLoginPassword,
                         ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "connection refused"));
    rig.h.server.enqueue(paths::setLoginPassword,
                         ScriptedAnswer::reply(answered<usermanager::SetAccountLoginPasswordResponse>(
                             false, "", " fresh_session_required ")));

    const AccountActionResult taken = runSync(rig.controller.setLoginPassword("bob", "pass-word-1"));
    EXPECT_FALSE(taken.ok);
    EXPECT_EQ(taken.errorCode, QString("login_already_taken"));
    // The text is chosen by the error code; the raw text of the backend is not shown to the user.
    EXPECT_EQ(taken.message, QString("This username is already taken."));

    const AccountActionResult bare = runSync(rig.controller.setLoginPassword("bob", "pass-word-1"));
    // With neither a message nor a code there is nothing to translate, so the general text is
    // used.
    EXPECT_EQ(bare.message, QString("Could not complete the account action. Try again."));

    // A transport failure comes back as a result too, so the caller needs no separate handling for
    // it. The name of the exception class must not end up in the message.
    const AccountActionResult offline = runSync(rig.controller.setLoginPassword("bob", "pass-word-1"));
    EXPECT_FALSE(offline.ok);
    EXPECT_FALSE(offline.message.contains(QLatin1String("GrpcStatusError"))) << offline.message.toStdString();
    EXPECT_FALSE(offline.message.isEmpty());

    const AccountActionResult stale = runSync(rig.controller.setLoginPassword("bob", "pass-word-1"));
    // The code arrived with spaces around it and is still recognised.
    EXPECT_TRUE(isFreshSessionFailure(stale));
    // Without a code the message decides, whatever its case. The section depends on this to drop
    // the confirmation after a refusal that has text but no code.
    EXPECT_TRUE(isFreshSessionFailure(AccountActionResult{false, "Fresh Session needed", ""}));
    EXPECT_FALSE(isFreshSessionFailure(taken));
    EXPECT_FALSE(rig.controller.state().passwordConfigured) << "no refusal changes the state";
}

TEST(AccountSecuritySection, AStaleStateAsksForReauthenticationAndACancelSendsNothing)
{
    SecurityRig rig;
    // The callback gives the answer of the reauthentication sheet; false plays a user who cancels.
    auto section = rig.section([] { return false; });
    section->setEmail("a@b.com");
    runSync(section->requestEmailCode());
    EXPECT_EQ(rig.reauthShown, 1);
    EXPECT_EQ(securityCalls(rig), 0u);
    EXPECT_EQ(rig.snackTexts(), QStringList{security_texts::couldNotConfirmTryAgain.current()});
    EXPECT_EQ(rig.ui.snacks.at(0).options.duration, 4000ms);
    // A flag left set would block every later try, since a running request keeps a second one from
    // starting.
    EXPECT_FALSE(section->sendingCode()) << "the flag is cleared at the end";
    EXPECT_FALSE(section->codeSent());
}

TEST(AccountSecuritySection, ConfirmedReauthenticationOpensTheWindowAndTheActionGoesOn)
{
    SecurityRig rig;
    auto section = rig.section([] { return true; });
    // The message holds just spaces, so the section has to show its own text for a sent code.
    rig.h.server.enqueue(paths::requestEmailLinkCode,
                         ScriptedAnswer::reply(answered<usermanager::RequestAccountEmailLinkCodeResponse>(true, "  ")));
    rig.h.server.enqueue(paths::confirmEmailLink,
                         ScriptedAnswer::reply(answered<usermanager::ConfirmAccountEmailLinkResponse>(true)));
    section->setEmail(" A@B.COM ");
    runSync(section->requestEmailCode());
    EXPECT_EQ(rig.reauthShown, 1);
    // The section records the confirmation itself once the sheet is accepted; the test does not
    // call confirmNow.
    EXPECT_TRUE(rig.controller.isFresh());
    EXPECT_TRUE(section->codeSent());
    // Both messages appear in this order, so the confirmation is announced before the action it
    // was needed for goes on.
    EXPECT_EQ(
        rig.snackTexts(),
        (QStringList{security_texts::confirmedForTenMinutes.current(), security_texts::codeSentToEmail.current()}));

    // Within the window: no second sheet; the host refreshes after the confirmation.
    section->setEmailCode(" 654321 ");
    runSync(section->confirmEmail());
    EXPECT_EQ(rig.reauthShown, 1);
    EXPECT_EQ(rig.hostRefreshes, 1);
    EXPECT_EQ(rig.snackTexts().last(), security_texts::emailConfirmed.current());
    EXPECT_EQ(section->emailCode(), QString(" 654321 ")) << "the code field stays";

    // Counted from the confirmation at the first request. The email confirmed in between does not
    // extend the window, or the sheet would not come back at 10:00. The calls from here on are
    // checked just for the number of sheets.
    rig.monotonic.advance(9min + 59s);
    runSync(section->confirmEmail());
    EXPECT_EQ(rig.reauthShown, 1) << "9:59 after the confirmation: no sheet";
    rig.monotonic.advance(1s);
    runSync(section->confirmEmail());
    EXPECT_EQ(rig.reauthShown, 2) << "10:00 after the confirmation asks again";
}

TEST(AccountSecuritySection, AReauthenticationAnsweredAfterTheSectionClosedConfirmsAndShowsNothing)
{
    // Both answers are tried, because a cancel would normally show a message and a confirmation
    // would open the window and send the request.
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed);
        SecurityRig rig;
        const auto answer = SharedResult<bool>::create();
        AccountSecuritySectionServices services{&rig.controller, &rig.h.controller, &rig.ui};
        // The sheet stays open until the test completes the shared result, which leaves room to
        // close the section in between.
        services.showReauth = [answer](AccountSecurityState) { return awaitResult(answer); };
        AccountSecuritySectionState section(std::move(services));
        section.attach(RouteHandle(99, SharedResult<RouteResult>::create()));
        section.setEmail("a@b.com");

        // A QCoro task starts running at once, so the action is already waiting for the sheet when
        // the section is disposed. Answering before dispose() would test the ordinary path.
        auto action = section.requestEmailCode();
        section.dispose();
        answer->complete(confirmed);
        runSync(std::move(action));
        // The answer reaches a section that is gone, so the action must look at that after the
        // wait, before it touches the controller or the interface.
        EXPECT_FALSE(rig.controller.isFresh()) << "a closed section confirms nothing";
        EXPECT_EQ(rig.snackTexts(), QStringList());
        EXPECT_EQ(securityCalls(rig), 0u);
    }
}

TEST(AccountSecuritySection, AFreshSessionRefusalClearsTheConfirmation)
{
    SecurityRig rig;
    rig.confirmNow();
    auto section = rig.section();
    // The refusal has a text but no code, so it has to be recognised by its message.
    rig.h.server.enqueue(paths::setLoginPassword,
                         ScriptedAnswer::reply(answered<usermanager::SetAccountLoginPasswordResponse>(
                             false, "A fresh session is required", "")));
    rig.h.server.enqueue(paths::setLoginPassword,
                         ScriptedAnswer::reply(answered<usermanager::SetAccountLoginPasswordResponse>(true)));
    section->setLogin(" bob ");
    section->setPassword("pass-word-2");
    runSync(section->saveLoginPassword());
    // The server has the last word: although the local window was still open, the refusal closes
    // it, and the next action has to ask again.
    EXPECT_FALSE(rig.controller.isFresh());
    EXPECT_EQ(rig.snackTexts().last(), security_texts::couldNotConfirmTryAgain.current());
    EXPECT_EQ(section->password(), QString("pass-word-2")) << "a failed request keeps the entered values";

    // Opens the window again, so the second save goes straight to the server and takes the second
    // queued answer.
    rig.confirmNow();
    runSync(section->saveLoginPassword());
    // The password is removed once it is saved but kept after a failure, so the user can try again
    // without typing it anew.
    EXPECT_EQ(section->password(), QString()) << "emptied after a save";
    EXPECT_EQ(rig.hostRefreshes, 1);
    EXPECT_EQ(rig.snackTexts().last(), security_texts::loginSaved.current());
    EXPECT_TRUE(rig.controller.passwordConfigured());
}

TEST(AccountSecuritySection, OneActionCannotStartTwiceAndAClosedSectionForgetsItsFields)
{
    SecurityRig rig;
    rig.confirmNow();
    // Keeps the answer back until release(), so the first request is certainly still running when
    // the second one is tried.
    auto hold = std::make_shared<Hold>();
    rig.h.server.enqueue(
        paths::requestEmailLinkCode,
        ScriptedAnswer::reply(answered<usermanager::RequestAccountEmailLinkCodeResponse>(true)).heldBy(hold));
    auto section = rig.section();
    section->setEmail("a@b.com");
    section->setPassword("pass-word-1");
    auto first = section->requestEmailCode();
    // Waits until the server has seen the request. Without this the second call could come before
    // the first was sent, and the count would prove less.
    ASSERT_TRUE(runSync(eventually([&] { return rig.h.calls(paths::requestEmailLinkCode) == 1; })));
    EXPECT_TRUE(section->sendingCode());
    // Returns without sending while sendingCode() is set; the count of one call at the end
    // confirms it.
    runSync(section->requestEmailCode());
    // The fields are emptied at once, while the first request is still waiting, so the password
    // does not stay in memory for as long as the answer takes.
    section->dispose();
    EXPECT_EQ(section->email(), QString());
    EXPECT_EQ(section->password(), QString());
    // The answer now arrives at a closed section. It is a success, so a missing check after the
    // wait would show up in codeSent() or as a message.
    hold->release();
    runSync(std::move(first));
    EXPECT_EQ(rig.h.calls(paths::requestEmailLinkCode), 1u);
    EXPECT_FALSE(section->codeSent()) << "a section gone after the wait stops silently";
    EXPECT_TRUE(rig.ui.snacks.empty());
}

TEST(AccountSecuritySection, TheLinkCallbackReportsRefusalsToTheTelegramSheet)
{
    SecurityRig rig;
    rig.confirmNow();
    auto section = rig.section();
    // The refusal is told by its code alone, with an empty message, and still has to give the
    // sheet a text to show.
    rig.h.server.enqueue(
        paths::linkTelegram,
        ScriptedAnswer::reply(answered<usermanager::LinkTelegramAccountResponse>(false, "", "fresh_session_required")));
    // Not used by the second call, which stops before sending, so it is still queued for the
    // third.
    rig.h.server.enqueue(paths::linkTelegram,
                         ScriptedAnswer::reply(answered<usermanager::LinkTelegramAccountResponse>(true)));
    TelegramAuthChallenge challenge;
    challenge.challengeId = "challenge-1";
    challenge.challengeSecret = "challenge-secret-1";

    // The callback returns the text to show on a failure and nullopt on success, so an empty
    // string would be neither.
    const std::optional<QString> refused = runSync(section->completeTelegramLink(challenge));
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(rig.controller.isFresh());
    EXPECT_FALSE(refused->isEmpty());

    // The refusal above closed the window, so this call fails locally. The call count stays at
    // one.
    const std::optional<QString> stale = runSync(section->completeTelegramLink(challenge));
    EXPECT_EQ(stale, security_texts::couldNotConfirmTryAgain.current()) << "stale: nothing sent";
    EXPECT_EQ(rig.h.calls(paths::linkTelegram), 1u);

    // After a new confirmation the same challenge can be linked, so a refusal does not spoil it on
    // the client.
    rig.confirmNow();
    EXPECT_EQ(runSync(section->completeTelegramLink(challenge)), std::nullopt);
    EXPECT_TRUE(rig.controller.telegramLinked());
    EXPECT_EQ(rig.hostRefreshes, 1);
}

TEST(AccountSecuritySection, LinkingTelegramLinksTheConfirmedChallengeThenRefreshesTheSession)
{
    SecurityRig rig;
    rig.h.signInToAuthorized();
    rig.confirmNow();
    rig.ui.hold(accounts_routes::telegramSignIn);
    // A fallback answers as often as it is asked, which suits snapshots and polling, where the
    // number of calls depends on timing. A queued answer serves one call.
    rig.h.server.setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    rig.h.server.setFallback(
        paths::getChallenge,
        ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONFIRMED)));
    rig.h.server.enqueue(paths::linkTelegram,
                         ScriptedAnswer::reply(answered<usermanager::LinkTelegramAccountResponse>(true)));
    // Taken after the sign-in, so the snapshots it caused are not mistaken for the refresh that
    // linking has to start.
    const size_t snapshotsBefore = rig.h.calls(paths::snapshot);

    AccountSecuritySectionServices services{&rig.controller, &rig.h.controller, &rig.ui, [&]() -> QCoro::Task<> {
                                                ++rig.hostRefreshes;
                                                co_return;
                                            }};
    services.reauth.clock = &rig.h.clock;
    // A short period, so that the polls for the confirmed challenge do not slow the test down.
    services.reauth.telegramPollPeriod = 40ms;
    // Reports success without opening a browser, so the flow goes on to polling.
    services.reauth.openUrl = [](QUrl) -> QCoro::Task<bool> { co_return true; };
    AccountSecuritySectionState section(std::move(services));
    section.attach(RouteHandle(99, SharedResult<RouteResult>::create()));
    runSync(section.linkTelegram());

    const auto &pushed = rig.ui.opened.at(0);
    EXPECT_EQ(pushed.name, accounts_routes::telegramSignIn);
    EXPECT_FALSE(pushed.options.fullScreenDialog);
    const auto link =
        requestOf<usermanager::LinkTelegramAccountRequest>(callsOf(rig.h.server, paths::linkTelegram).at(0));
    // The id and the secret belong to the challenge the server created during this flow, so the
    // pair was carried through the sheet into the link request.
    EXPECT_EQ(link.challenge_id(), "c-1");
    EXPECT_EQ(link.challenge_secret(), "secret-c-1");
    EXPECT_EQ(rig.h.calls(paths::exchangeChallenge), 0u) << "linking never signs in";
    EXPECT_TRUE(rig.controller.telegramLinked());
    EXPECT_EQ(rig.hostRefreshes, 1);
    EXPECT_EQ(rig.snackTexts().last(), security_texts::telegramLinked.current());
    // Waits for the count to rise, because the refresh may still be on its way when linkTelegram()
    // returns.
    EXPECT_TRUE(runSync(eventually([&] { return rig.h.calls(paths::snapshot) > snapshotsBefore; })))
        << "a session refresh follows";
    // The flag has to be clear once the action is over, or linking could not be started again.
    EXPECT_FALSE(section.linkingTelegram());
}
