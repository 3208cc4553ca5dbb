// The plans sheet and the account page in a real window under Xvfb, in the
// four languages: the sheet's loading ring, failure text and cards with the
// offer, the shimmer changing pixels over a button's full height, and the
// page's subscription section while active and inactive (a session of the
// TLS test server). Screenshots go to build/artifacts/.
#include "billing/billing_harness.h"

#include "billing/account/account_screen_state.h"
#include "billing/billing_routes.h"
#include "billing/plans/subscription_plans_sheet.h"
#include "billing/plans/subscription_texts.h"

#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"
#include "common/keyboard_walk.h"
#include "ui/sweep_band.h"
#include "ui/ui_routes.h"

#include "common/quick_window.h"
#include "common/accessibility_walk.h"
#include "common/wait_until.h"

#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

namespace tavin {
namespace {

SubscriptionPlan plan(const char *id, const char *name, std::int64_t price, int days, std::int64_t gb = 0)
{
    SubscriptionPlan p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromLatin1(name);
    p.price = price;
    p.durationDays = days;
    p.planMode = QStringLiteral("TAVIN_5G");
    p.includedTrafficGb = gb;
    p.billable = true;
    return p;
}

class BillingWindow : public ::testing::TestWithParam<const char *>, protected test::QuickWindow {
protected:
    void SetUp() override
    {
        language = QString::fromLatin1(GetParam());
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        registerBillingRoutes();
        ASSERT_TRUE(load(QStringLiteral(TAVIN_BILLING_TEST_QML "/BillingWindow.qml"), true));
        host = rootObject<QuickUiHost>("host");
        ASSERT_NE(host, nullptr);
    }

    void TearDown() override
    {
        view.reset();
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }

    QString shotName(const char *what) const { return QStringLiteral("billing_%1_%2").arg(language, what); }

    // Every band stands still at `phase`.
    void holdBands(qreal phase)
    {
        // Routes are items of the host's layer, not QObject children of the root.
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (auto *band = qobject_cast<SweepBand *>(item)) {
                band->setRunning(false);
                band->setPhase(phase);
            }
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(view->contentItem());
        EXPECT_TRUE(test::layoutSettles(view.get()));
    }

    QString language;
    QuickUiHost *host = nullptr;
};

TEST_P(BillingWindow, ThePlansSheet)
{
    SubscriptionPlansSheet config;
    config.plansLoading = true;
    QPointer<SubscriptionPlansSheetState> sheet;
    auto shown = showSubscriptionPlansSheet(*host, config, {}, [&](SubscriptionPlansSheetState *s) { sheet = s; });
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(test::waitUntil([&] { return find("plansLoading") && find("plansLoading")->isVisible(); }));
    shot(shotName("plans_loading"));

    SubscriptionPlansSheet failed = sheet->sheet();
    failed.plansLoading = false;
    sheet->update(failed);
    ASSERT_TRUE(test::waitUntil([&] { return find("plansFailure") && find("plansFailure")->isVisible(); }));
    shot(shotName("plans_failure"));

    SubscriptionPlansSheet cards = sheet->sheet();
    cards.plans = {plan("sub-week", "Week", 99, 7), plan("pro", "Pro", 299, 30, 50),
                   plan("sub-year", "Year", 1990, 365)};
    sheet->update(cards);
    ASSERT_TRUE(test::waitUntil([&] { return find("upgrade_buy_Pro") != nullptr; }));
    holdBands(0.5);
    shot(shotName("plans_cards"));
    EXPECT_TRUE(find("trialOffer")->isVisible());

    // The band over the first card's button, away and then across its middle:
    // pixels change on its top and bottom rows alike.
    QQuickItem *shimmer = find("planButtonShimmer");
    ASSERT_NE(shimmer, nullptr);
    const QRectF box = shimmer->mapRectToScene(QRectF(0, 0, shimmer->width(), shimmer->height()));
    const qreal across = 0.5 + (shimmer->width() * 0.3) / (2 * view->width());
    holdBands(0);
    const QImage away = view->grabWindow();
    holdBands(across);
    const QImage over = view->grabWindow();
    const qreal ratio = away.width() / qreal(view->width());
    for (const int y : {int(box.top()) + 2, int(box.center().y()), int(box.bottom()) - 3}) {
        int changed = 0;
        for (int x = int(box.left()); x < int(box.right()); ++x) {
            if (away.pixel(int(x * ratio), int(y * ratio)) != over.pixel(int(x * ratio), int(y * ratio)))
                ++changed;
        }
        EXPECT_GT(changed, int(box.width() * 0.1)) << "row " << y;
    }

    // A backend title in another script keeps to the layout's reading
    // direction: at the start of the card, the right edge in Arabic.
    SubscriptionPlansSheet foreign = sheet->sheet();
    SubscriptionPlan fiveG = plan("backend-5g", "", 499, 30);
    fiveG.name = QString::fromUtf8("Месяц 5G");
    foreign.plans = {fiveG};
    sheet->update(foreign);
    ASSERT_TRUE(test::waitUntil([&] { return find(QString::fromUtf8("upgrade_buy_Месяц 5G")) != nullptr; }));
    QQuickItem *title = find("planTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QString::fromUtf8("Месяц 5G"));
    const int start = language == "ar" ? Qt::AlignRight : Qt::AlignLeft;
    EXPECT_EQ(title->property("effectiveHorizontalAlignment").toInt(), start);
    holdBands(0.5);
    shot(shotName("plans_foreign_title"));

    sheet->close();
    test::runSync(std::move(shown));
}

// Each card's button names its plan ("Choose plan Year"): three buttons, three names.
TEST_P(BillingWindow, AnAssistiveToolTellsThePlansApart)
{
    SubscriptionPlansSheet config;
    config.plans = {plan("sub-week", "Week", 99, 7), plan("pro", "Pro", 299, 30, 50),
                    plan("sub-year", "Year", 1990, 365)};
    QPointer<SubscriptionPlansSheetState> sheet;
    auto shown = showSubscriptionPlansSheet(*host, config, {}, [&](SubscriptionPlansSheetState *s) { sheet = s; });
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(test::waitUntil([&] { return find("upgrade_buy_Pro") != nullptr; }));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    const auto nodes = test::accessibleNodes(view.get());
    EXPECT_TRUE(test::accessibleTreeSound(nodes, "plans " + language));
    EXPECT_TRUE(test::keyboardReachable(view.get(), *host, "plans " + language));
    const test::AccessibleNode *pro = test::nodeOf(nodes, "upgrade_buy_Pro");
    ASSERT_NE(pro, nullptr);
    EXPECT_EQ(pro->name, subscription_texts::choosePlanNamed.current().arg("Pro"));
    sheet->close();
    test::runSync(std::move(shown));
}

TEST_P(BillingWindow, TheAccountPageActiveAndInactive)
{
    test::BillingHarness h;
    // The harness speaks English; the page the language under test.
    AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
    h.server().setFallback(test::paths::listSubscriptions, test::ScriptedAnswer::reply(test::plansAnswer()));
    h.server().setFallback(test::paths::snapshot, test::ScriptedAnswer::reply(test::snapshotAnswer(true)));
    h.session.signInToAuthorized();
    ScopedScreenServices<AccountScreenServices> services([&] {
        return AccountScreenServices{&h.controller(), &h.payments, host, {}, {}};
    });

    const RouteHandle page = host->open(ui_routes::account, {{QStringLiteral("openTopUp"), false}});
    ASSERT_TRUE(test::waitUntil([&] { return find("subscriptionSection") != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return find("renewSubscriptionButton")->isVisible(); }));
    holdBands(0.5);
    shot(shotName("account_active"));
    EXPECT_TRUE(find("autoRenewRow")->isVisible());

    h.server().setFallback(test::paths::snapshot, test::ScriptedAnswer::reply(test::snapshotAnswer(false)));
    test::runSync(h.controller().refreshSession());
    ASSERT_EQ(h.controller().status(), AuthGateStatus::noSubscription);
    ASSERT_TRUE(test::waitUntil([&] { return !find("renewSubscriptionButton")->isVisible(); }));
    EXPECT_FALSE(find("autoRenewRow")->isVisible());
    EXPECT_TRUE(find("subscriptionBuyBadge")->isVisible());
    holdBands(0.5);
    shot(shotName("account_inactive"));
    host->close(page);
    test::drainEvents();

    // As the tray's "Top up" opens it: the page, then the payment sheet over it.
    host->open(ui_routes::account, {{QStringLiteral("openTopUp"), true}});
    ASSERT_TRUE(test::waitUntil([&] { return host->routeCount() == 2; }));
    EXPECT_NE(find("subscriptionSection"), nullptr);
    host->clearToRoot();
    test::drainEvents();
    // The page's loads end before the server goes.
    test::runSync(h.payments.loadAccount());
    test::runSync(h.payments.loadPaymentMethods());
}

// A stored session restored while the backend cannot be reached is active
// with no account values: the auto-renewal row says it is loading and its
// switch cannot be moved.
TEST_P(BillingWindow, TheAutoRenewalRowWithoutAValue)
{
    test::BillingHarness h;
    AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
    for (const std::string &path :
         {test::paths::snapshot, test::paths::selfInfo, test::paths::getMe, test::kAutoRenewStatus})
        h.server().setFallback(path, test::ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    test::runSync(h.controller().refreshSession());
    ASSERT_EQ(h.controller().status(), AuthGateStatus::authorized);
    ScopedScreenServices<AccountScreenServices> services([&] {
        return AccountScreenServices{&h.controller(), &h.payments, host, {}, {}};
    });
    host->open(ui_routes::account, {{QStringLiteral("openTopUp"), false}});
    ASSERT_TRUE(test::waitUntil([&] { return find("autoRenewRow") && find("autoRenewRow")->isVisible(); }));
    ASSERT_FALSE(h.controller().autoRenew().has_value());
    // The subscription's row (the traffic section's auto top-up row is the same control).
    QQuickItem *row = find("autoRenewRow");
    EXPECT_EQ(row->findChild<QQuickItem *>("autoRenewState")->property("text").toString(),
              subscription_texts::loadingStatus.current());
    EXPECT_FALSE(row->findChild<QQuickItem *>("autoRenewSwitch")->isEnabled());
    holdBands(0.5);
    shot(shotName("account_auto_renew_unknown"));
    host->clearToRoot();
    test::drainEvents();
    test::runSync(h.payments.loadAccount());
    test::runSync(h.payments.loadPaymentMethods());
}

INSTANTIATE_TEST_SUITE_P(Languages, BillingWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
