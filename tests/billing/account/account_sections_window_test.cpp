// The account page's traffic section and referral card in a real window
// under Xvfb, in the four languages, over a session of the TLS test server:
// the quota's colours at 0 bytes, at exactly 1 GiB and above, the used
// amount raised to used + balance, the card unlinked and linked, the copy
// row putting the trimmed link on the clipboard, and the promo field (Enter
// and Apply during a held answer send one code; the result in green, a
// refusal in red). Screenshots go to build/artifacts/.
#include "billing/billing_harness.h"

#include "billing/account/account_screen_state.h"
#include "billing/account/referral_texts.h"
#include "billing/account/traffic_texts.h"
#include "billing/billing_routes.h"
#include "billing/account/traffic_texts.h"
#include "billing/plans/subscription_plans_sheet.h"
#include "billing/plans/subscription_texts.h"

#include "core/screen_services.h"
#include "ui/ui_routes.h"

#include "common/accessibility_walk.h"
#include "common/announcements.h"
#include "common/language_window.h"
#include "common/layout_settles.h"
#include "common/shown_texts.h"
#include "common/wait_until.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are static plugins, which the program has to import by name. The imports stand
// outside the namespaces, because each one refers to a function that the plugin defines at global
// scope.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

namespace tavin {
namespace {

using namespace test;
using namespace usermanager;

constexpr std::int64_t GiB = std::int64_t(1) << 30;

// The profile's traffic fields as a test step writes them: three byte counts and the backend's
// status word.
struct Quota {
    std::uint64_t balance, used, total;
    const char *status;
};

// Starts from the harness's ordinary snapshot and overwrites the profile fields that the two
// sections show. The user id 42 is the one that ends the invite link.
GetClientAppSnapshotResponse snapshotWith(const Quota &quota, bool telegramLinked)
{
    GetClientAppSnapshotResponse snapshot = snapshotAnswer(true);
    GetMeResponse *profile = snapshot.mutable_profile();
    profile->set_user_id("42");
    profile->set_telegram_linked(telegramLinked);
    profile->set_plan_mode("TAVIN_5G");
    profile->set_traffic_balance_bytes(quota.balance);
    profile->set_traffic_used_bytes(quota.used);
    profile->set_traffic_total_bytes(quota.total);
    profile->set_quota_status(quota.status);
    // The gift size also selects the rest of the package: 2 gives the 10 GB one at 199, which is
    // on sale, and 0 gives the 50 GB one at 790, which is not. Their order decides the suffixes of
    // trafficOfferBuy_0 and trafficOfferBuy_1.
    for (const auto &[id, gift, enabled] : {std::tuple{"pkg-10", 2, true}, std::tuple{"pkg-50", 0, false}}) {
        TrafficPackageAction *package = profile->add_traffic_package_actions();
        package->set_package_id(id);
        package->set_display_name_en(gift ? "10 GB" : "50 GB");
        package->set_credited_gb(gift ? 10 : 50);
        package->set_gift_gb(gift);
        package->set_price_rub(gift ? 199 : 790);
        package->set_purchase_enabled(enabled);
    }
    return snapshot;
}

// Joins a real window with a signed-in session on the test server. What the page shows is changed
// by giving the server a new fallback answer and then forcing a refresh.
class AccountSectionsWindow : public LanguageWindow {
protected:
    void SetUp() override
    {
        // The account route has to be registered before openPage can open it.
        registerBillingRoutes();
        openWindow(QStringLiteral(TAVIN_BILLING_TEST_QML "/BillingWindow.qml"), true);
        // The harness speaks English; the page the language under test.
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        GetReferralInfoResponse referral;
        referral.set_referral_code(" FRIEND1 ");
        referral.set_referrals_total(4);
        referral.set_referrals_spent_rub("350.00");
        h.server().setFallback(kReferral, ok(referral));
        h.server().setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
        // Every test begins with an empty quota and an unlinked account, set before the sign-in so
        // that the first snapshot already says so.
        answerQuota({0, 0, 0, "exhausted"}, false);
        h.session.signInToAuthorized();
    }

    void TearDown() override
    {
        // The window is taken down first, so that the page starts no new loads while the running
        // ones are waited for.
        LanguageWindow::TearDown();
        // The page's loads end before the server goes.
        runSync(h.payments.loadAccount());
    }

    // Replaces the answer for later snapshot requests. The page keeps its old values until it
    // loads again, so callers follow this with refresh(true).
    void answerQuota(const Quota &quota, bool telegramLinked)
    {
        h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotWith(quota, telegramLinked)));
    }

    AccountScreenState *openPage()
    {
        // Opens the page and returns the state object found among its children, or null if there
        // is no page. Callers must check the result with an ASSERT, as a function that returns a
        // value cannot use one itself.
        host->open(ui_routes::account, {});
        EXPECT_TRUE(waitUntil([&] { return find("trafficSection") && find("trafficSection")->isVisible(); }));
        QQuickItem *page = find("accountPage");
        return page ? page->findChild<AccountScreenState *>() : nullptr;
    }

    // Scrolls the page so that `objectName` is at the top (the page may still
    // grow while its first loads arrive).
    void scrollTo(const char *objectName)
    {
        QQuickItem *item = find(QString::fromLatin1(objectName));
        ASSERT_NE(item, nullptr);
        // Walks up to the nearest enclosing Flickable. Its C++ class is private to Qt Quick, so it
        // is recognised by class name and driven through its properties.
        QQuickItem *flick = item->parentItem();
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        ASSERT_NE(flick, nullptr);
        auto *content = flick->property("contentItem").value<QQuickItem *>();
        // Run again on each poll, so the target is computed anew from the content height of that
        // moment. It reports success once the item is really in view.
        const auto place = [&] {
            const qreal top = item->mapToItem(content, QPointF(0, 0)).y() - 16;
            // Never below zero: content shorter than the view would otherwise give std::clamp an
            // upper bound under its lower one.
            const qreal bottom = std::max(0.0, flick->property("contentHeight").toReal() - flick->height());
            flick->setProperty("contentY", std::clamp(top, 0.0, bottom));
            // Lets the scene take up the new position before it is measured.
            QTest::qWait(50);
            const qreal shownAt = item->mapToScene(QPointF(0, 0)).y();
            // A tall item needs only its first 200 pixels in view: in a window 700 high, an item
            // 500 high passes with its top anywhere from 0 to 500.
            return shownAt >= 0 && shownAt + std::min(item->height(), 200.0) <= view->height();
        };
        EXPECT_TRUE(waitUntil(place)) << objectName;
    }

    // Dereferences the found item without a check, so it may be called only once the traffic
    // section is on the page.
    QColor statusColor() const { return find("trafficStatus")->property("color").value<QColor>(); }
    QString textOf(const char *objectName) const
    {
        return find(QString::fromLatin1(objectName))->property("text").toString();
    }
    // The language is part of the name, so the four runs do not overwrite one another's
    // screenshots.
    QString shotName(const char *what) const { return QStringLiteral("account_%1_%2").arg(what, language); }

    BillingHarness h;
    // A factory and not a ready value, so `host` is read when the services are built. It is
    // declared after `h`, which it refers to, and is therefore destroyed before it.
    ScopedScreenServices<AccountScreenServices> services{[this] {
        return AccountScreenServices{&h.controller(), &h.payments, host, {}, {}};
    }};
};

TEST_P(AccountSectionsWindow, TrafficColoursAndAmounts)
{
    AccountScreenState *screen = openPage();
    ASSERT_NE(screen, nullptr);
    struct Step {
        Quota quota;
        QColor accent;
        const char *shot;
    };
    // Red for an empty quota, amber at exactly 1 GiB and blue at 2 GiB. The last step's amounts
    // are also the ones that the checks after the loop read.
    const Step steps[] = {
        {{0, 0, 0, "exhausted"}, QColor(0xEF, 0x44, 0x44), "traffic_ended"},
        {{std::uint64_t(GiB), 0, 0, "low"}, QColor(0xF5, 0x9E, 0x0B), "traffic_low"},
        {{2 * std::uint64_t(GiB), 3 * std::uint64_t(GiB), 4 * std::uint64_t(GiB), "available"},
         QColor(0x25, 0x63, 0xEB),
         "traffic_normal"},
    };
    for (const Step &step : steps) {
        answerQuota(step.quota, false);
        runSync(screen->refresh(true));
        // Waiting for the accent also makes sure that the screenshot shows this step and not the
        // one before.
        ASSERT_TRUE(waitUntil([&] { return statusColor() == step.accent; })) << step.shot;
        shot(shotName(step.shot));
    }
    // The unit as the plans sheet writes it in this language.
    EXPECT_EQ(find("trafficUsed")->findChild<QQuickItem *>("trafficStatValue")->property("text").toString(),
              traffic_texts::gigabytes.current().arg(QLatin1String("3.0 / 5.0")));
    const QQuickItem *bar = find("trafficBar");
    // The balance of 2 GiB over the raised total of 3 + 2 = 5 is 0.4; over the reported total of 4
    // it would be 0.5.
    EXPECT_NEAR(find("trafficBarFill")->width() / bar->width(), 0.4, 0.01);
    // The literal wording is compared in English only. The other languages are held to the shared
    // text tables.
    if (language == "en") {
        EXPECT_EQ(textOf("trafficStatus"), "2.0 GB available");
        EXPECT_EQ(textOf("trafficOfferAmount"), "10 GB · +2 GB gift");
    }
    EXPECT_TRUE(find("trafficOfferBuy_0")->isEnabled());
    EXPECT_FALSE(find("trafficOfferBuy_1")->isEnabled());
}

TEST_P(AccountSectionsWindow, ReferralUnlinkedThenLinked)
{
    AccountScreenState *screen = openPage();
    ASSERT_NE(screen, nullptr);
    // A known text on the clipboard shows that the click on the disabled row below copies nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(waitUntil([&] { return find("referralLinkTelegramCard")->isVisible(); }));
    EXPECT_FALSE(find("profile_referral_code_copy_row")->isEnabled());
    EXPECT_FALSE(find("profile_referral_link_copy_row")->isEnabled());
    EXPECT_FALSE(find("profile_referral_copy_icon")->isVisible());
    scrollTo("referralSection");
    shot(shotName("referral_unlinked"));
    // The click is sent although the row is disabled: neither the clipboard nor the snack bar may
    // react.
    click(QStringLiteral("profile_referral_link_copy_row"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_FALSE(host->snackVisible());

    // The same page is kept and only the profile changes, so the card has to switch over without
    // being opened again.
    answerQuota({0, 0, 0, "exhausted"}, true);
    runSync(screen->refresh(true));
    ASSERT_TRUE(waitUntil([&] { return !find("referralLinkTelegramCard")->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return find("profile_referral_copy_icon")->isVisible(); }));
    EXPECT_EQ(textOf("profile_referral_code_copy_icon_value"), "FRIEND1");
    // The row shows the shortened link, while a click on it copies the full one with its scheme.
    EXPECT_EQ(textOf("profile_referral_copy_icon_value"), "t.me/TavinVpnBot?start=ref_42");
    EXPECT_EQ(find("referralConfirmed")->findChild<QQuickItem *>("infoValue")->property("text").toString(), "4/5");
    scrollTo("referralSection");
    shot(shotName("referral_linked"));

    // Each copy says what it copied, in a snack bar of its own.
    click(QStringLiteral("profile_referral_link_copy_row"));
    EXPECT_TRUE(
        waitUntil([] { return QGuiApplication::clipboard()->text() == "https://t.me/TavinVpnBot?start=ref_42"; }));
    // The first snack is still on screen when the code is copied, so the second message is looked
    // for in the queue.
    EXPECT_EQ(host->snackText(), referral_texts::linkCopied.current());
    click(QStringLiteral("profile_referral_code_copy_icon"));
    EXPECT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() == "FRIEND1"; }));
    EXPECT_EQ(host->queuedSnacks(), QStringList{referral_texts::codeCopied.current()});
}

TEST_P(AccountSectionsWindow, PromoMessages)
{
    AccountScreenState *screen = openPage();
    ASSERT_NE(screen, nullptr);
    scrollTo("referralPromoField");
    // The answer is held so that the field, the busy mark and the further attempts can be checked
    // while the request is under way.
    auto hold = std::make_shared<Hold>();
    paymentgateway::ApplyPromoCodeResponse bonus;
    bonus.set_amount_rub("150");
    h.server().enqueue(kPromo, ok(bonus).heldBy(hold));

    // Clicking the field gives it the focus that the typed text and the Return key need.
    click(QStringLiteral("profile_referral_promo_code_field"));
    type(QStringLiteral("  code1 "));
    EXPECT_EQ(screen->promoCodeInput(), "  code1 ");
    // Return sends the code just as the Apply button does.
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return callsTo(h.server(), kPromo) == 1; }));
    EXPECT_FALSE(find("profile_referral_promo_code_field")->isEnabled());
    EXPECT_TRUE(find("profile_referral_promo_busy")->isVisible());
    click(QStringLiteral("profile_referral_promo_apply_button"));
    // Called on the state directly as well, since a disabled button would hide whether the state
    // itself turns down a second apply.
    screen->applyPromo();
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return find("profile_referral_promo_message")->isVisible(); }));
    EXPECT_EQ(callsTo(h.server(), kPromo), 1u);
    EXPECT_EQ(callsOf(h.server(), kPromo).at(0).request<paymentgateway::ApplyPromoCodeRequest>().code(), "code1");
    // Finds the item anew at each read, so it can be used for the first result and for polling the
    // second.
    const auto colourOf = [&] { return find("profile_referral_promo_message")->property("color").value<QColor>(); };
    EXPECT_EQ(colourOf(), QColor(0x16, 0xA3, 0x4A));
    if (language == "en") {
        EXPECT_EQ(textOf("profile_referral_promo_message"), "+150.00 ₽ added to your balance.");
    }
    // The message has just appeared in the card, so the position is set again before the
    // screenshot.
    scrollTo("referralPromoField");
    shot(shotName("promo_added"));

    paymentgateway::ApplyPromoCodeResponse refused;
    refused.set_error_code("promo_code_expired");
    h.server().enqueue(kPromo, ScriptedAnswer::reply(refused));
    // Nothing is typed again: the field kept its text after the bonus, so Apply sends the same
    // code.
    click(QStringLiteral("profile_referral_promo_apply_button"));
    // Waits for the colour and not for visibility, because the message of the first result is
    // already on screen.
    ASSERT_TRUE(waitUntil([&] { return colourOf() == QColor(0xDC, 0x26, 0x26); }));
    if (language == "en") {
        EXPECT_EQ(textOf("profile_referral_promo_message"), "This promo code has expired.");
    }
    shot(shotName("promo_refused"));
}

// Switched to the language under test on the built page, both sections show
// what a page opened in that language shows, the promo result included.
TEST_P(AccountSectionsWindow, FollowALiveLanguageSwitch)
{
    // All the texts of both sections in one list, traffic first, so that two pages can be compared
    // as a whole.
    const auto sections = [&] { return shownTexts(find("trafficSection")) + shownTexts(find("referralSection")); };
    // Puts a page into the state that is compared. Both pages go through the same steps, so only
    // the way they reached their language differs.
    const auto applied = [&](AccountScreenState *screen) {
        paymentgateway::ApplyPromoCodeResponse bonus;
        bonus.set_amount_rub("150");
        h.server().enqueue(kPromo, ok(bonus));
        screen->setPromoCodeInput(QStringLiteral("code1"));
        runSync(screen->applyPromoCode());
        runSync(screen->refresh(true));
        // The promo result's announcement is shown once its text has held.
        EXPECT_TRUE(announcementsSettle(view->contentItem()));
    };
    AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
    AccountScreenState *fresh = openPage();
    ASSERT_NE(fresh, nullptr);
    applied(fresh);
    // Taken from a page that was built in the language under test from the start.
    const QStringList expected = sections();
    // The first page is closed and its pending events are run, so that the next openPage builds a
    // new page and does not find the old one.
    host->clearToRoot();
    drainEvents();

    // English starts from Russian and the others start from English, so the switch further down is
    // a real change in each run.
    AppearanceSettings::instance().publishLocale(language == "en" ? AppLanguage::ru : AppLanguage::en);
    AccountScreenState *switched = openPage();
    ASSERT_NE(switched, nullptr);
    applied(switched);
    AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
    // The texts swap at once; an announcement whose text changed shows again once settled.
    EXPECT_TRUE(waitUntil([&] { return !announcementPending(view->contentItem()) && sections() == expected; }));
    // Repeats the comparison so that a failure prints the two lists; the wait above can only
    // report that it timed out.
    EXPECT_EQ(sections(), expected);
}

// The account page as an assistive tool reads it: every control named (the
// switches by their rows, the promo field by its title), each package's Buy
// naming its package, the unbuyable one disabled.
TEST_P(AccountSectionsWindow, AnAssistiveToolReadsThePageByName)
{
    AccountScreenState *screen = openPage();
    ASSERT_NE(screen, nullptr);
    // find() returns null until the offers are built, so presence is tested before visibility. The
    // second button is awaited because the checks need both.
    ASSERT_TRUE(waitUntil([&] { return find("trafficOfferBuy_1") && find("trafficOfferBuy_1")->isVisible(); }));
    // The tree is read once, below, so the layout has to be at rest before that.
    ASSERT_TRUE(layoutSettles(view.get()));
    const auto nodes = accessibleNodes(find("accountPage"));
    EXPECT_TRUE(accessibleTreeSound(nodes, "account page " + language));
    EXPECT_TRUE(reportsDisabled(nodes, "trafficOfferBuy_0", false));
    EXPECT_TRUE(reportsDisabled(nodes, "trafficOfferBuy_1"));
    // The two Buy buttons would sound alike without the package's name, so the accessible name has
    // to include it.
    EXPECT_EQ(nodeOf(nodes, "trafficOfferBuy_1")->name, subscription_texts::buyNamed.current().arg("50 GB"));
    const AccessibleNode *promo = nodeOf(nodes, "profile_referral_promo_code_field");
    ASSERT_NE(promo, nullptr);
    EXPECT_FALSE(promo->name.isEmpty());
    // The switch is looked for by role and name, as a tool would find it, and not by its object
    // name.
    bool autoTopUpNamed = false;
    for (const AccessibleNode &node : nodes)
        autoTopUpNamed |= node.role == QAccessible::CheckBox && node.name == traffic_texts::autoTopUpTitle.current();
    EXPECT_TRUE(autoTopUpNamed);
}

// Runs each of the five tests once per language. The four include Arabic, the one written from
// right to left.
INSTANTIATE_TEST_SUITE_P(Languages, AccountSectionsWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
