// The Telegram sheet and the device-limit dialog over a real session
// controller and the TLS test server; routes answered by a scripted host.

#include "accounts/sign_in_flows_rig.h"

#include "accounts/accounts_routes.h"
#include "accounts/sign_in/auth_gate_state.h"
#include "accounts/device_limit/device_limit_dialog_state.h"
#include "accounts/device_limit/device_limit_texts.h"
#include "accounts/telegram/telegram_texts.h"
#include "accounts/sign_in/sign_in_texts.h"
#include "accounts/telegram/telegram_sheet_state.h"
#include "backend/backend_error_localization.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tavin::test {
namespace {

// ---- Telegram sheet ----

TEST(TelegramSheet, PendingPollsThenConfirmedExchangeOnceAndTheSheetClosesItselfWithoutCancel)
{
    // Queued answers are used up in order, one per call: one challenge, three pending polls, one
    // confirmation and one exchange. The counts below therefore show both that the sheet went
    // through the whole script and that it asked for nothing beyond it.
    SheetRig rig;
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    constexpr int pending = 3;
    for (int i = 0; i < pending; ++i)
        rig.h.server.enqueue(paths::getChallenge,
                             ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
    rig.h.server.enqueue(paths::getChallenge,
                         ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONFIRMED)));
    rig.h.server.enqueue(paths::exchangeChallenge, ScriptedAnswer::reply(signedInAnswer("access-t", "refresh-t", "7")));
    rig.open();

    const auto &opened = rig.ui.opened.at(0);
    EXPECT_TRUE(opened.options.fullScreenDialog);
    EXPECT_EQ(opened.options.kind, RouteKind::page);
    // The result stays empty while the sheet is open. It becomes true when the sheet ends with a
    // sign-in and false when it closes without one.
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value(); }, 8000));
    EXPECT_TRUE(*rig.result);
    EXPECT_EQ(rig.polls(), size_t(pending + 1));
    EXPECT_EQ(rig.h.calls(paths::exchangeChallenge), 1u);
    // The exchange has to prove that it belongs to the challenge that was created, so both the id
    // and the secret from the create answer must come back in the request.
    const auto exchange = callsOf(rig.h.server, paths::exchangeChallenge)
                              .at(0)
                              .request<usermanager::ExchangeTelegramAuthChallengeRequest>();
    EXPECT_EQ(exchange.challenge_id(), "c-1");
    EXPECT_EQ(exchange.challenge_secret(), "secret-c-1");
    EXPECT_EQ(rig.h.controller.status(), AuthGateStatus::authorized);
    EXPECT_EQ(rig.h.controller.identity(), QString("neo"));
    // A sheet that closed itself cancels nothing and polls no more.
    QTest::qWait(200);
    EXPECT_EQ(rig.h.calls(paths::cancelChallenge), 0u);
    EXPECT_EQ(rig.polls(), size_t(pending + 1));
}

TEST(TelegramSheet, ClosedByTheUserWhilePendingCancelsTheChallengeOnce)
{
    SheetRig rig;
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    // A fallback answers however many polls happen; the number that fit in before the close
    // depends on timing.
    rig.h.server.setFallback(paths::getChallenge,
                             ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
    rig.open();
    // Waiting for the second poll shows that the timer repeats, and waiting until none is in
    // flight keeps the texts below from being read in the middle of an update.
    ASSERT_TRUE(waitUntil([&] { return rig.polls() >= 2 && !rig.sheet()->polling(); }, 5000));
    EXPECT_EQ(rig.sheet()->badgeText(), telegram_texts::tgBadgePending.current());
    // 245 s after the fixed now: the expiry counts on the injected clock.
    EXPECT_EQ(rig.sheet()->expiryText(), QStringLiteral("3m 20s"));
    // Taking the route away from outside is how the test plays the user's close: the sheet has not
    // finished by itself, so the result is false and the open challenge has to be cancelled.
    rig.ui.removeRoute(rig.ui.opened.at(0).handle);
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value(); }, 3000));
    EXPECT_FALSE(*rig.result);
    // The cancel is a separate call that may reach the server after the result is known, so it
    // gets its own wait. The poll count is taken only after it, and from there it must stand
    // still.
    ASSERT_TRUE(waitUntil([&] { return rig.h.calls(paths::cancelChallenge) == 1; }, 3000));
    const size_t polls = rig.polls();
    QTest::qWait(200);
    EXPECT_EQ(rig.h.calls(paths::cancelChallenge), 1u);
    EXPECT_EQ(rig.polls(), polls);
    const auto cancel =
        callsOf(rig.h.server, paths::cancelChallenge).at(0).request<usermanager::CancelTelegramAuthChallengeRequest>();
    EXPECT_EQ(cancel.challenge_secret(), "secret-c-1");
}

TEST(TelegramSheet, PhasesSetTheBadgeAndStopOrKeepPolling)
{
    using namespace telegram_texts;
    // keepsPolling is checked twice, by the timer's state and by the number of polls. badgeIsError
    // is separate from the error text: a consumed challenge shows an error text under a badge that
    // is not marked as an error.
    struct Row {
        int status;
        const Tr4 *badge;
        const Tr4 *error;
        bool keepsPolling;
        bool badgeIsError;
    };
    // Status 9 gets the unknown badge, no error, and further polls, so an unrecognised answer does
    // not end the sign-in. The three named statuses are final and stop the timer.
    const Row rows[] = {
        {9, &tgBadgeUnknown, nullptr, true, false},
        {usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONSUMED, &tgBadgeConsumed, &tgErrorConsumed, false, false},
        {usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_EXPIRED, &tgBadgeExpired, &tgErrorExpired, false, true},
        {usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CANCELED, &tgBadgeCanceled, &tgErrorCanceled, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.status);
        // A new rig for each row starts the call counts at zero and leaves no challenge or timer
        // from the row before.
        SheetRig rig;
        rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
        rig.h.server.setFallback(paths::getChallenge, ScriptedAnswer::reply(polled("c-1", row.status)));
        rig.open();
        // The first poll has to be answered before the phase can be judged; until then the timer
        // and the badge still describe the freshly created challenge.
        ASSERT_TRUE(waitUntil([&] { return rig.polls() >= 1 && !rig.sheet()->polling(); }, 5000));
        // A phase that keeps polling polls again by itself; one that stops is given time to poll and must not.
        if (row.keepsPolling)
            waitUntil([&] { return rig.polls() > 2; }, 5000);
        else
            QTest::qWait(400);
        // The result of the wait above is not checked there, because the comparison of polls()
        // with keepsPolling below fails if the third poll never came.
        TelegramSignInSheetState *sheet = rig.sheet();
        EXPECT_EQ(sheet->badgeText(), row.badge->current());
        EXPECT_EQ(sheet->badgeIsError(), row.badgeIsError);
        EXPECT_EQ(sheet->errorText(), row.error ? row.error->current() : QString());
        EXPECT_EQ(sheet->pollTimerRunning(), row.keepsPolling);
        EXPECT_EQ(rig.polls() > 2, row.keepsPolling);
        rig.ui.removeRoute(rig.ui.opened.at(0).handle);
        ASSERT_TRUE(waitUntil([&] { return rig.result.has_value(); }, 3000));
        // Only a pending challenge is cancelled: a cancel would come within this.
        QTest::qWait(300);
        // This holds for the unknown phase as well: it goes on polling, yet closing the sheet
        // sends no cancel for it.
        EXPECT_EQ(rig.h.calls(paths::cancelChallenge), 0u);
    }
}

TEST(TelegramSheet, AFailedPollOnlyChangesTheInformationLineAndAFailedCreateShowsItsText)
{
    SheetRig rig;
    // The timer never ticks here: the test makes every poll after the first.
    rig.pollPeriod = std::chrono::hours(1);
    // The refusal arrives as a normal reply with an error code in it, not as a failed call, so it
    // takes another path than the UNAVAILABLE poll further down.
    usermanager::CreateTelegramAuthChallengeResponse refused;
    refused.set_success(false);
    refused.set_error_code("telegram_challenge_invalid");
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(refused));
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-2")));
    rig.h.server.enqueue(paths::getChallenge, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    rig.h.server.setFallback(paths::getChallenge,
                             ScriptedAnswer::reply(polled("c-2", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
    rig.open();
    // Opening the sheet requests a challenge by itself and uses up the refusal. The sheet stays
    // open with the error and has nothing to poll, so the poll count is zero, the timer is off,
    // and badge and expiry show their unknown texts.
    ASSERT_TRUE(waitUntil([&] { return !rig.sheet()->starting(); }, 5000));
    TelegramSignInSheetState *sheet = rig.sheet();
    EXPECT_EQ(sheet->errorText(),
              localizeTelegramSignInErrorCode(QStringLiteral("telegram_challenge_invalid"), QString()));
    EXPECT_EQ(rig.polls(), 0u);
    EXPECT_FALSE(sheet->hasChallenge());
    EXPECT_FALSE(sheet->pollTimerRunning());
    EXPECT_EQ(sheet->badgeText(), telegram_texts::tgBadgeUnknown.current());
    EXPECT_EQ(sheet->expiryText(), telegram_texts::tgExpiryUnknown.current());

    // The new challenge polls once at once; that poll fails.
    runSync(sheet->startChallenge());
    ASSERT_TRUE(sheet->hasChallenge());
    // The wait asks for exactly one poll. With the period at an hour, that poll can only be the
    // one made right after the challenge was created.
    ASSERT_TRUE(waitUntil([&] { return rig.polls() == 1 && !sheet->polling(); }, 5000));
    EXPECT_EQ(sheet->infoText(), telegram_texts::tgInfoInterrupted.current());
    EXPECT_TRUE(sheet->errorText().isEmpty());
    // A poll that fails in transport says nothing about the challenge, so the timer has to keep
    // running; stopping it would strand a user who confirms after a short network loss.
    EXPECT_TRUE(sheet->pollTimerRunning());
    // The next tick's poll answers: the line clears.
    runSync(sheet->pollOnce());
    EXPECT_EQ(rig.polls(), 2u);
    EXPECT_TRUE(sheet->infoText().isEmpty());
    rig.ui.removeRoute(rig.ui.opened.at(0).handle);
    // One cancel is expected, for c-2. The refused request never produced a challenge that could
    // be cancelled.
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value() && rig.h.calls(paths::cancelChallenge) == 1; }, 3000));
}

// Order matters here: the first poll must be in flight before the new challenge is requested, and
// the new challenge must be in place before the old answer is let go. Otherwise the confirmation
// would be handled as a normal one and the test would prove nothing.
TEST(TelegramSheet, ANewRequestDuringAHeldPollMakesTheLateAnswerInert)
{
    SheetRig rig;
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-old")));
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-new")));
    auto hold = std::make_shared<Hold>();
    // The first poll takes this confirmation and waits on the hold. Later polls get the pending
    // fallback, so a confirmed phase or an exchange could come only from the late answer.
    rig.h.server.enqueue(
        paths::getChallenge,
        ScriptedAnswer::reply(polled("c-old", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONFIRMED)).heldBy(hold));
    rig.h.server.setFallback(
        paths::getChallenge,
        ScriptedAnswer::reply(polled("c-new", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
    rig.open();
    ASSERT_TRUE(waitUntil([&] { return rig.polls() == 1; }, 5000));
    TelegramSignInSheetState *sheet = rig.sheet();
    sheet->requestNewChallenge();
    ASSERT_TRUE(waitUntil([&] { return sheet->challenge() && sheet->challenge()->challengeId == "c-new"; }, 5000));
    hold->release();
    // Three polls are the held one and at least two for c-new, which shows that polling went on
    // after the stale answer had arrived.
    ASSERT_TRUE(waitUntil([&] { return rig.polls() >= 3 && !sheet->polling(); }, 5000));
    // The old challenge's confirmation neither became the new one's phase nor was exchanged.
    EXPECT_EQ(sheet->challenge()->challengeId, QString("c-new"));
    EXPECT_EQ(sheet->challenge()->phase, TelegramAuthChallengePhase::pending);
    EXPECT_TRUE(sheet->pollTimerRunning());
    EXPECT_EQ(rig.h.calls(paths::exchangeChallenge), 0u);
    EXPECT_FALSE(rig.result.has_value());
    // The last request's id shows that the polls moved to the new challenge and did not just keep
    // asking about the old one.
    const auto last =
        callsOf(rig.h.server, paths::getChallenge).back().request<usermanager::GetTelegramAuthChallengeRequest>();
    EXPECT_EQ(last.challenge_id(), "c-new");
    rig.ui.removeRoute(rig.ui.opened.at(0).handle);
    ASSERT_TRUE(waitUntil([&] { return rig.h.calls(paths::cancelChallenge) == 1; }, 3000));
}

TEST(TelegramSheet, AnExchangeStoppedAtTheDeviceLimitClosesWithFalseAndKeepsTheRecord)
{
    // A refusal at the limit is not an error to show in the sheet. The sheet closes with false and
    // leaves the controller with a pending record, from which the device-limit dialog can finish
    // the sign-in.
    SheetRig rig;
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    rig.h.server.enqueue(paths::getChallenge,
                         ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONFIRMED)));
    usermanager::AuthenticateResponse refused;
    // success is left unset, which protobuf reads as false.
    refused.set_error_code("device_limit_exceeded");
    refused.set_device_limit_ticket("ticket-1");
    refused.mutable_device_limit_state()->add_devices()->set_device_id("old");
    rig.h.server.enqueue(paths::exchangeChallenge, ScriptedAnswer::reply(refused));
    rig.open();
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value(); }, 5000));
    EXPECT_FALSE(*rig.result);
    ASSERT_TRUE(rig.h.controller.pendingDeviceLimit());
    // The record remembers how the user signed in, so that a sign-in begun with Telegram is still
    // known as such while the limit is being resolved.
    EXPECT_EQ(rig.h.controller.pendingDeviceLimit()->authMethod, QString("telegram"));
    // No cancel may follow: on a loaded machine one would come within this.
    QTest::qWait(300);
    EXPECT_EQ(rig.h.calls(paths::cancelChallenge), 0u);
}

TEST(TelegramSheet, AFailedExchangeShowsTheSessionErrorAndCheckStatusTriesAgain)
{
    SheetRig rig;
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    // The confirmation is a fallback because it is needed twice: for the first poll and for the
    // check that the button starts later.
    rig.h.server.setFallback(
        paths::getChallenge,
        ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONFIRMED)));
    rig.h.server.enqueue(paths::exchangeChallenge, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    rig.h.server.enqueue(paths::exchangeChallenge, ScriptedAnswer::reply(signedInAnswer("access-t")));
    rig.open();
    // The call count rises when the request reaches the server, before the sheet has handled the
    // answer. Waiting for finishing() to clear as well makes sure the error text is set.
    ASSERT_TRUE(
        waitUntil([&] { return rig.h.calls(paths::exchangeChallenge) == 1 && !rig.sheet()->finishing(); }, 5000));
    TelegramSignInSheetState *sheet = rig.sheet();
    EXPECT_EQ(sheet->errorText(), *rig.h.controller.lastError());
    // Long enough for a poll that should not come.
    QTest::qWait(400);
    // Polling stopped at the confirmation; the button runs the check and the exchange again.
    EXPECT_EQ(rig.polls(), 1u);
    // The check makes a second poll, gets the confirmation again and runs the exchange that is now
    // answered with a session, hence two exchanges in all.
    sheet->checkStatus();
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value(); }, 5000));
    EXPECT_TRUE(*rig.result);
    EXPECT_EQ(rig.h.calls(paths::exchangeChallenge), 2u);
}

TEST(TelegramSheet, AConfirmationHandlerReplacesTheExchange)
{
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        SheetRig rig;
        rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
        rig.h.server.setFallback(
            paths::getChallenge,
            ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONFIRMED)));
        TelegramSheetOptions options;
        options.fullScreenDialog = false;
        int calls = 0;
        // The handler's return value decides the outcome: a text is a failure to show and keeps
        // the sheet open, nullopt is success and closes it with true.
        options.onConfirmed = [&](TelegramAuthChallenge challenge) -> QCoro::Task<std::optional<QString>> {
            ++calls;
            EXPECT_EQ(challenge.challengeSecret, QString("secret-c-1"));
            if (fails)
                co_return QStringLiteral("  Linked elsewhere  ");
            co_return std::nullopt;
        };
        rig.open(std::move(options));
        EXPECT_FALSE(rig.ui.opened.at(0).options.fullScreenDialog);
        if (fails) {
            ASSERT_TRUE(waitUntil([&] { return calls == 1 && !rig.sheet()->finishing(); }, 5000));
            // The text is trimmed before it is shown. The failure goes to a snack, while the
            // sheet's own line keeps the linking text.
            EXPECT_EQ(rig.ui.snackTexts(), QStringList{"Linked elsewhere"});
            EXPECT_TRUE(rig.ui.snacks.at(0).options.replaceCurrent);
            EXPECT_EQ(rig.sheet()->infoText(), telegram_texts::tgInfoLinking.current());
            EXPECT_FALSE(rig.result.has_value());
            // A failed handler can be tried again by the same button as a failed exchange. As this
            // handler always fails in this pass, the route has to be removed to end the sheet,
            // with false.
            rig.sheet()->checkStatus();
            ASSERT_TRUE(waitUntil([&] { return calls == 2; }, 5000));
            rig.ui.removeRoute(rig.ui.opened.at(0).handle);
        }
        ASSERT_TRUE(waitUntil([&] { return rig.result.has_value(); }, 5000));
        EXPECT_EQ(*rig.result, !fails);
        // With a handler set, the session must not change: the confirmation is handed over and no
        // exchange is sent, in the failing and in the successful pass.
        EXPECT_EQ(rig.h.calls(paths::exchangeChallenge), 0u);
    }
}

TEST(TelegramSheet, OpenTelegramTriesTheLinksInOrderUntilOneOpens)
{
    // Opening works from the given attempt on. With 2 the first link fails and the second opens;
    // 99 is never reached, so all four links are tried and fail.
    for (const qsizetype succeedsAt : {qsizetype(2), qsizetype(99)}) {
        SCOPED_TRACE(succeedsAt);
        SheetRig rig;
        rig.openSucceedsAt = succeedsAt;
        rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
        rig.h.server.setFallback(
            paths::getChallenge,
            ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
        rig.open();
        ASSERT_TRUE(waitUntil([&] { return rig.sheet()->challenge().has_value(); }, 5000));
        TelegramSignInSheetState *sheet = rig.sheet();
        EXPECT_EQ(sheet->botText(), QStringLiteral("@TavinTestBot"));
        // The first link uses Telegram's own scheme, which needs an installed app; the https link
        // comes next and can open in a browser. Both carry the same start payload.
        runSync(sheet->openTelegram());
        const QString start =
            QStringLiteral("tg://resolve?domain=TavinTestBot&start=") + QString::fromStdString(kPayload);
        if (succeedsAt == 2) {
            EXPECT_EQ(rig.opened,
                      (QStringList{start, "https://t.me/TavinTestBot?start=" + QString::fromStdString(kPayload)}));
            EXPECT_TRUE(sheet->errorText().isEmpty());
            EXPECT_EQ(sheet->infoText(), telegram_texts::tgInfoOpening.current());
        } else {
            EXPECT_EQ(rig.opened.size(), 4);
            EXPECT_EQ(rig.opened.value(0), start);
            EXPECT_EQ(sheet->errorText(), telegram_texts::tgErrorNotOpened.current());
        }
        // The busy flag must be cleared after a failure too, or the button would stay disabled
        // with no way to try again.
        EXPECT_FALSE(sheet->openingTelegram());

        // The proxy link counts as a further attempt: the third in the first pass, which opens,
        // and the fifth in the second, which still fails.
        runSync(sheet->openFreeProxy());
        EXPECT_EQ(rig.opened.last(), QStringLiteral("tg://proxy?server=1.2.3.4&port=443&secret=ee"));
        if (succeedsAt == 2)
            EXPECT_EQ(sheet->infoText(), telegram_texts::tgInfoProxyOpened.current());
        else
            EXPECT_EQ(sheet->errorText(), telegram_texts::tgErrorProxy.current());
        EXPECT_FALSE(sheet->freeProxyBusy());
        rig.ui.removeRoute(rig.ui.opened.at(0).handle);
        ASSERT_TRUE(
            waitUntil([&] { return rig.result.has_value() && rig.h.calls(paths::cancelChallenge) == 1; }, 3000));
    }
}

// ---- Device limit ----

usermanager::AuthenticateResponse limitRefusal(const std::string &ticket)
{
    // The three devices each cover a rule of the dialog: padded name and platform must be trimmed,
    // the current device must be left out, and one without a name and with a blank platform needs
    // a substitute title and no subtitle. The ticket is a parameter so that a second refusal can
    // be told from the first.
    usermanager::AuthenticateResponse refused;
    refused.set_success(false);
    refused.set_error_code("device_limit_exceeded");
    refused.set_device_limit_ticket(ticket);
    auto *limit = refused.mutable_device_limit_state();
    limit->set_effective_limit(3);
    auto *laptop = limit->add_devices();
    laptop->set_device_id("d-laptop");
    laptop->set_device_name("  Old laptop ");
    laptop->set_platform(" linux ");
    auto *self = limit->add_devices();
    self->set_device_id("d-self");
    self->set_device_name("This PC");
    self->set_current(true);
    auto *nameless = limit->add_devices();
    nameless->set_device_id("d-nameless");
    nameless->set_platform("  ");
    return refused;
}

// A QCoro task starts running at the call and goes on after the returned task is dropped, so the
// test can act on the dialog while this waits. Both pointers must stay valid until then; *out is
// written only when the dialog has ended.
QCoro::Task<> runDialog(std::optional<bool> *out, AuthGateState *gate)
{
    *out = co_await gate->form().showDeviceLimitDialogIfPending();
}

// The gate keeps plain pointers to the session and the host. Both are declared before it, so they
// are destroyed after it.
struct LimitRig {
    LimitRig()
    {
        h.server.setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
        ui.hold(accounts_routes::deviceLimit);
        AuthGateServices services;
        services.session = &h.controller;
        services.ui = &ui;
        services.testBinding = [] { return true; };
        gate = std::make_unique<AuthGateState>(std::move(services));
    }

    // A sign-in refused at the limit, then the dialog opened for it.
    void refuseAndOpen()
    {
        h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(limitRefusal("ticket-1")));
        // The refusal makes the sign-in return false and leaves the pending record in the
        // controller. Without that record the call below would return at once and open nothing.
        EXPECT_FALSE(runSync(h.controller.signInWithLoginPassword(QStringLiteral("neo"), QStringLiteral("pw"))));
        runDialog(&result, gate.get());
    }

    DeviceLimitDialogState *dialog() const
    {
        // The state travels as a QObject pointer in the route's properties. A property of another
        // type gives null, which callers check before use; at(0) needs a route that was opened
        // before.
        return qobject_cast<DeviceLimitDialogState *>(ui.opened.at(0).properties.value("dialog").value<QObject *>());
    }

    SessionHarness h{signedOutStore()};
    ScriptedUiHost ui;
    std::unique_ptr<AuthGateState> gate;
    std::optional<bool> result;
};

// The body's first sentence in the form its number takes, the number always in
// digits, the usual limits one and two among them; Chinese has one form.
TEST(DeviceLimitDialog, TheBodyCountsTheDevicesInEachLanguagesForms)
{
    // The counts sit on the borders between plural forms. In Russian 21 takes the form of 1 but 11
    // does not, and 2 and 3 change the verb as well. In Arabic 2 has a dual, 3 and 5 share a form,
    // 11 and 21 share another, and 100 returns to the form used for 0.
    const struct {
        int count;
        const char *en, *ru, *ar;
    } cases[] = {
        {0, "This account includes 0 devices.", "В аккаунт входит 0 устройств.", "يتضمّن هذا الحساب 0 جهاز."},
        {1, "This account includes 1 device.", "В аккаунт входит 1 устройство.", "يتضمّن هذا الحساب 1 جهاز."},
        {2, "This account includes 2 devices.", "В аккаунт входят 2 устройства.", "يتضمّن هذا الحساب 2 جهازين."},
        {3, "This account includes 3 devices.", "В аккаунт входят 3 устройства.", "يتضمّن هذا الحساب 3 أجهزة."},
        {5, "This account includes 5 devices.", "В аккаунт входит 5 устройств.", "يتضمّن هذا الحساب 5 أجهزة."},
        {11, "This account includes 11 devices.", "В аккаунт входит 11 устройств.", "يتضمّن هذا الحساب 11 جهازًا."},
        {21, "This account includes 21 devices.", "В аккаунт входит 21 устройство.", "يتضمّن هذا الحساب 21 جهازًا."},
        {100, "This account includes 100 devices.", "В аккаунт входит 100 устройств.", "يتضمّن هذا الحساب 100 جهاز."},
    };
    const auto firstSentence = [](AppLanguage language, int count) {
        const QString body = deviceLimitBodyText(lookupAppLocalizations(language), count);
        // Keeps the text up to and including the first full stop. If there is none, indexOf gives
        // -1 and the result is empty, so the comparison fails. Chinese ends its sentences with
        // another character and is compared by its beginning instead.
        return body.left(body.indexOf(QLatin1Char('.')) + 1);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(firstSentence(AppLanguage::en, c.count), QString::fromUtf8(c.en));
        EXPECT_EQ(firstSentence(AppLanguage::ru, c.count), QString::fromUtf8(c.ru));
        EXPECT_EQ(firstSentence(AppLanguage::ar, c.count), QString::fromUtf8(c.ar));
        EXPECT_TRUE(deviceLimitBodyText(lookupAppLocalizations(AppLanguage::zh), c.count)
                        .startsWith(QStringLiteral("此账户包含 %1 台设备。").arg(c.count)));
    }
}

TEST(DeviceLimitDialog, OffersTheOtherDevicesAndOnePressResolvesTheSignIn)
{
    LimitRig rig;
    runDialog(&rig.result, rig.gate.get());
    // Without a pending record no dialog opens.
    ASSERT_TRUE(rig.result.has_value());
    EXPECT_FALSE(*rig.result);
    EXPECT_TRUE(rig.ui.opened.empty());
    // The false from the call above must be cleared, or the later wait for a result would pass
    // before the dialog had ended.
    rig.result.reset();

    rig.refuseAndOpen();
    ASSERT_EQ(rig.ui.opened.size(), 1u);
    const auto &route = rig.ui.opened.at(0);
    EXPECT_EQ(route.options.kind, RouteKind::dialog);
    EXPECT_FALSE(route.options.dismissible);
    DeviceLimitDialogState *dialog = rig.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->bodyText(), deviceLimitBodyText(currentAppLocalizations(), 3));
    // Three devices were listed and two are offered: the current one is left out, since removing
    // it would not let this device sign in.
    const QVariantList devices = dialog->devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].toMap().value("deviceId"), QString("d-laptop"));
    EXPECT_EQ(devices[0].toMap().value("title"), QString("Old laptop"));
    EXPECT_EQ(devices[0].toMap().value("subtitle"), QString("Linux")) << "the platform by its name";
    EXPECT_EQ(devices[1].toMap().value("title"), device_limit_texts::dlUnknownDevice.current());
    EXPECT_EQ(devices[1].toMap().value("subtitle"), QString());
    EXPECT_FALSE(dialog->canConfirm());
    // confirm() checks the selection itself and does not rely on the button being disabled.
    dialog->confirm();
    EXPECT_EQ(rig.h.calls(paths::resolveDeviceLimit), 0u);

    // The held answer keeps the resolution in flight, so that the second confirm() and the change
    // of row below really happen while the dialog is busy.
    auto hold = std::make_shared<Hold>();
    rig.h.server.enqueue(paths::resolveDeviceLimit,
                         ScriptedAnswer::reply(signedInAnswer("access-r", "refresh-r", "42")).heldBy(hold));
    // After the limit is resolved the session is checked with a snapshot, so that call needs an
    // answer as well.
    rig.h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    dialog->select(QStringLiteral("d-nameless"));
    EXPECT_TRUE(dialog->canConfirm());
    // A double click sends one resolution; the rows are fixed while it runs.
    dialog->confirm();
    dialog->confirm();
    EXPECT_TRUE(dialog->busy());
    dialog->select(QStringLiteral("d-laptop"));
    EXPECT_EQ(dialog->selectedId(), QString("d-nameless"));
    ASSERT_TRUE(waitUntil([&] { return rig.h.calls(paths::resolveDeviceLimit) == 1; }, 5000));
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value(); }, 5000));
    EXPECT_TRUE(*rig.result);
    EXPECT_EQ(rig.h.calls(paths::resolveDeviceLimit), 1u);
    // The request must name the row chosen before the press, not the one clicked while the dialog
    // was busy.
    EXPECT_EQ(callsOf(rig.h.server, paths::resolveDeviceLimit)
                  .at(0)
                  .request<usermanager::ResolveDeviceLimitRequest>()
                  .remove_device_id(),
              "d-nameless");
    EXPECT_EQ(rig.h.controller.status(), AuthGateStatus::authorized);
    EXPECT_FALSE(rig.h.controller.pendingDeviceLimit());
}

TEST(DeviceLimitDialog, FailuresStayInTheDialogAndCancelKeepsTheRecord)
{
    LimitRig rig;
    rig.refuseAndOpen();
    DeviceLimitDialogState *dialog = rig.dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->select(QStringLiteral("d-laptop"));

    rig.h.server.enqueue(paths::resolveDeviceLimit, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    // Runs the step behind the button to its end, so the error can be read right after it without
    // waiting.
    runSync(dialog->removeAndContinue());
    EXPECT_FALSE(dialog->busy());
    // 14 is gRPC's number for UNAVAILABLE, the status scripted above. Building the expected text
    // with the same function keeps the test independent of the language.
    EXPECT_EQ(dialog->errorText(),
              localizeSignInError(std::make_exception_ptr(GrpcStatusError(14, QStringLiteral("down")))));

    // A second refusal at the limit: the dialog keeps its rows, the record its new ticket.
    rig.h.server.enqueue(paths::resolveDeviceLimit, ScriptedAnswer::reply(limitRefusal("ticket-2")));
    runSync(dialog->removeAndContinue());
    EXPECT_EQ(dialog->errorText(), *rig.h.controller.lastError());
    EXPECT_EQ(dialog->devices().size(), 2);
    // The newest ticket has to replace the first, as the next attempt is made from this record.
    EXPECT_EQ(rig.h.controller.pendingDeviceLimit()->deviceLimitTicket, QString("ticket-2"));
    EXPECT_FALSE(rig.result.has_value());

    dialog->cancel();
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value(); }, 3000));
    EXPECT_FALSE(*rig.result);
    // Cancelling ends only the dialog. The record stays, so the dialog can be opened for it again,
    // and the user remains signed out.
    EXPECT_TRUE(rig.h.controller.pendingDeviceLimit());
    EXPECT_EQ(rig.h.controller.status(), AuthGateStatus::unauthenticated);
}

// Works like runDialog: it runs on after the call returns and fills *out when the sheet has
// closed.
QCoro::Task<> runGateSheet(std::optional<bool> *out, AuthGateState *gate, bool registering)
{
    *out = co_await gate->form().openTelegramSheet(registering);
}

TEST(DeviceLimitDialog, TheGateOpensTheTelegramSheetOverItsOwnSessionAndHost)
{
    LimitRig rig;
    rig.ui.hold(accounts_routes::telegramSignIn);
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    rig.h.server.setFallback(paths::getChallenge,
                             ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
    runGateSheet(&rig.result, rig.gate.get(), true);
    // No wait is needed: the coroutine runs up to its first suspension inside the call, and the
    // route is opened before that.
    ASSERT_EQ(rig.ui.openedNames(), QStringList{accounts_routes::telegramSignIn});
    EXPECT_TRUE(rig.ui.opened.at(0).options.fullScreenDialog);
    auto *sheet =
        qobject_cast<TelegramSignInSheetState *>(rig.ui.opened.at(0).properties.value("sheet").value<QObject *>());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isRegistration());
    // A poll has to come first, because it shows that the challenge exists and is pending; only
    // then does closing the sheet lead to a cancel.
    ASSERT_TRUE(waitUntil([&] { return rig.h.calls(paths::getChallenge) >= 1; }, 5000));
    rig.ui.removeRoute(rig.ui.opened.at(0).handle);
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value() && rig.h.calls(paths::cancelChallenge) == 1; }, 5000));
    EXPECT_FALSE(*rig.result);
}

TEST(DeviceLimitDialog, AResolvedLimitWhoseCheckCannotReachTheBackendStillEndsWithTheSession)
{
    LimitRig rig;
    rig.refuseAndOpen();
    rig.h.server.enqueue(paths::resolveDeviceLimit,
                         ScriptedAnswer::reply(signedInAnswer("access-r", "refresh-r", "42")));
    // The resolution itself succeeds and only the check after it fails. The tokens are already
    // there, so an unreachable backend must not turn the result into false or sign the user out
    // again.
    rig.h.server.enqueue(paths::snapshot, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    rig.dialog()->select(QStringLiteral("d-laptop"));
    rig.dialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value(); }, 5000));
    EXPECT_TRUE(*rig.result);
    EXPECT_EQ(rig.h.controller.status(), AuthGateStatus::authorized);
}

} // namespace
} // namespace tavin::test
