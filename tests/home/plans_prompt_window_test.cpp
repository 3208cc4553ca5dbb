// The home's plans prompt across the 3-day bonus, in a real window against the
// local TLS test server: the claim's full session check takes the main page
// (and the home state the open sheet calls into) away and builds it anew. The
// message is shown, no sheet of the old page is left behind, the new page
// applies the prompt's rule once, and a later pick opens the payment sheet.
#include "billing/billing_harness.h"
#include "accounts/sign_in/gate_rig.h"

#include "home/home_billing_hooks.h"
#include "home/home_page_state.h"
#include "home/home_service_adapters.h"

#include "billing/billing_routes.h"
#include "billing/plans/subscription_plans_sheet.h"
#include "billing/plans/subscription_texts.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"

#include "home_fakes.h"
#include "common/quick_window.h"
#include "common/wait_until.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_HomePlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

namespace tavin {
namespace {

using namespace test;

// A session signed in with Telegram linked; active or not.
GetClientAppSnapshotResponse telegramSnapshot(bool active)
{
    GetClientAppSnapshotResponse snapshot = snapshotAnswer(active);
    snapshot.mutable_profile()->set_telegram_linked(true);
    return snapshot;
}

class PlansPromptWindow : public ::testing::Test, protected QuickWindow {
protected:
    void SetUp() override
    {
        runSync(AppearanceSettings::instance().setLocale(QString("en")));
        setClientVersionPolicy(&policy);
        registerBillingRoutes();
        h.server().setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
        h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(telegramSnapshot(false)));
        // The bonus stays open to the account until a claim says otherwise.
        usermanager::GetChannelSubscriptionRewardStatusResponse open;
        open.set_claimed(false);
        h.server().setFallback(kRewardStatus, ok(open));
        runSync(h.controller().refreshSession());
        ASSERT_EQ(h.controller().status(), AuthGateStatus::noSubscription);

        ASSERT_TRUE(load(QStringLiteral(TAVIN_HOME_TEST_QML "/PlansPromptWindow.qml"), true));
        host = rootObject<QuickUiHost>("host");
        ASSERT_NE(host, nullptr);
        // The gate's rule: the page exists while a session is reached.
        const auto follow = [this] {
            const AuthGateStatus status = h.controller().status();
            root()->setProperty("sessionReached",
                                status == AuthGateStatus::authorized || status == AuthGateStatus::noSubscription);
        };
        QObject::connect(&h.controller(), &SessionController::statusChanged, root(), follow);
        follow();
    }

    void TearDown() override
    {
        if (host)
            host->clearToRoot();
        drainEvents();
        view.reset();
        // The pages' loads end before the payment controller and the server go.
        runSync(h.payments.loadAccount());
        runSync(h.payments.loadPaymentMethods());
        runSync(h.controller().loadSubscriptionPlans());
        setClientVersionPolicy(nullptr);
    }

    HomePageState *home() const
    {
        QQuickItem *page = find(QStringLiteral("homeStandIn"));
        return page ? qvariant_cast<HomePageState *>(page->property("homeState")) : nullptr;
    }

    // The only open route's name; empty when none or several are open.
    QString openRoute() const
    {
        if (host->routeCount() != 1)
            return {};
        return find(QStringLiteral("plansHeader"))      ? QString(billing_routes::plansSheet)
            : find(QStringLiteral("paymentSheetTitle")) ? QString(billing_routes::payment)
                                                        : QString();
    }

    // The open plans sheet's state (its buttons' invokables).
    SubscriptionPlansSheetState *plansSheet() const
    {
        std::function<SubscriptionPlansSheetState *(QQuickItem *)> visit =
            [&](QQuickItem *item) -> SubscriptionPlansSheetState * {
            if (auto *state = qobject_cast<SubscriptionPlansSheetState *>(item->property("sheet").value<QObject *>()))
                return state;
            for (QQuickItem *child : item->childItems()) {
                if (SubscriptionPlansSheetState *found = visit(child))
                    return found;
            }
            return nullptr;
        };
        return visit(view->contentItem());
    }

    CountingPolicy policy;
    BillingHarness h;
    HomeFakes fakes;
    std::unique_ptr<HomeSession> session = homeSessionOver(h.controller());
    std::unique_ptr<HomeBilling> billing = homeBillingOver(h.controller(), h.payments);
    QuickUiHost *host = nullptr;
    ScopedScreenServices<HomeServices> services{[this] {
        HomeServices s = fakes.services(host);
        s.session = session.get();
        s.billing = billing.get();
        s.seams.tapFeedback = [] { return noOpAsync(); };
        return s;
    }};
};

TEST_F(PlansPromptWindow, TheBonusMessageIsShownAndTheNewHomeLeavesNoDeadSheet)
{
    struct Case {
        const char *name;
        usermanager::ClaimChannelSubscriptionRewardResponse answer;
        bool activeAfter;
        QString text;
        // The new page's prompt: the plans sheet again while there is no subscription.
        bool promptAgain;
    };
    usermanager::ClaimChannelSubscriptionRewardResponse trial;
    trial.set_success(true);
    trial.set_claimed(true);
    usermanager::ClaimChannelSubscriptionRewardResponse issued;
    issued.set_error_code("already_claimed");
    const Case cases[] = {
        {"trial", trial, true, subscription_texts::trialActivated.current(), false},
        {"issued before", issued, false, subscription_texts::bonusAlreadyIssued.current(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The page opens the prompt by itself: no subscription.
        ASSERT_TRUE(waitUntil([&] { return openRoute() == billing_routes::plansSheet; }));
        const QPointer<HomePageState> before = home();
        ASSERT_TRUE(before);

        h.server().enqueue(kClaim, ScriptedAnswer::reply(c.answer));
        h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(telegramSnapshot(c.activeAfter)));
        const size_t claims = h.session.calls(kClaim);
        SubscriptionPlansSheetState *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = plansSheet()) && sheet->offerShown(); }));
        // "Get 3 free days".
        sheet->claim();
        ASSERT_TRUE(waitUntil([&] { return h.session.calls(kClaim) == claims + 1; }));
        // The old page goes with the check, and its sheet with it; the new one comes back.
        ASSERT_TRUE(waitUntil([&] { return before.isNull() && home() != nullptr; }, 10000));
        ASSERT_TRUE(waitUntil([&] { return host->snackText() == c.text || host->queuedSnacks().contains(c.text); }));
        drainEvents();
        // Nothing more may open (no second sheet, no sheet at all when it is
        // not asked again): on a loaded machine a stray one comes within this.
        QTest::qWait(500);
        if (c.promptAgain) {
            // The rule, once: exactly one plans sheet, the new page's own.
            ASSERT_TRUE(waitUntil([&] { return openRoute() == billing_routes::plansSheet; }));
            EXPECT_EQ(host->routeCount(), 1);
        } else {
            EXPECT_EQ(host->routeCount(), 0);
            EXPECT_EQ(h.controller().status(), AuthGateStatus::authorized);
        }
        EXPECT_EQ(h.session.calls(kClaim), claims + 1);
        host->clearToRoot();
        drainEvents();
        h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(telegramSnapshot(false)));
        runSync(h.controller().refreshSession());
    }

    // A later pick on the new page opens the payment sheet.
    ASSERT_TRUE(waitUntil([&] { return openRoute() == billing_routes::plansSheet; }));
    SubscriptionPlansSheetState *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = plansSheet()) && !sheet->plansEmpty(); }));
    // "Choose plan" on the first card.
    sheet->pick(0);
    ASSERT_TRUE(waitUntil([&] { return openRoute() == billing_routes::payment; }, 5000));
    shot(QStringLiteral("home_plans_after_bonus_payment"));
}

} // namespace
} // namespace tavin
