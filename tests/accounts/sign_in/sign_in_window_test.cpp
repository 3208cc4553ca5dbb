// The gate's screens in a real window under Xvfb over the TLS test server:
// the sign-in screen per flow and method in four languages, the language
// menu, the progress and restore-error views, the hand-off, and the Apple and
// Google buttons over scripted platforms. Screenshots go to build/artifacts/.
#include "accounts/sign_in/gate_rig.h"

#include "accounts/recovery/recovery_phrase.h"
#include "accounts/sign_in/post_auth_handoff_state.h"
#include "accounts/sign_in/sign_in_texts.h"
#include "settings/appearance_settings.h"
#include "core/screen_services.h"
#include "accounts/accounts_routes.h"
#include "accounts/password_checks.h"
#include "common/accessibility_walk.h"
#include "common/focus_checks.h"
#include "common/keyboard_walk.h"
#include "common/deferred_ui_host.h"
#include "ui/quick_ui_host.h"

#include "common/control_checks.h"
#include "common/quick_item_checks.h"
#include "common/shown_texts.h"
#include "common/qt_printers.h"
#include "common/quick_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <optional>
#include <utility>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_AccountsPlugin)

namespace tavin::test {
namespace {

// Animations on wall-clock time: Xvfb has no vsync, and the threaded render
// loop advances one frame's time per frame, however fast the frames come.
const bool g_wallClockAnimations = qputenv("QSG_RENDER_LOOP", "basic");

using View = AuthGateState::View;
using Flow = SignInFormState::Flow;
using Method = SignInFormState::Method;

QString shotPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
    return QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + name + qEnvironmentVariable("TAVIN_SHOT_SUFFIX") + ".png";
}

// Available; a credential request waits until the test cancels it.
class ScriptedApple : public AppleSignInPlatform {
public:
    QCoro::Task<std::optional<bool>> isAvailable() override { co_return true; }
    QCoro::Task<AppleIdCredentialAnswer> requestCredential(QStringList, QString) override
    {
        auto pending = answer;
        co_return co_await pending->wait();
    }
    std::shared_ptr<SharedResult<AppleIdCredentialAnswer>> answer = SharedResult<AppleIdCredentialAnswer>::create();
};

class ScriptedGoogle : public GoogleSignInPlatform {
public:
    QCoro::Task<bool> supportsSignIn() override { co_return true; }
    QCoro::Task<> initialize(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<bool> canSignIn() override { co_return true; }
    QCoro::Task<GoogleAccount> signIn() override { co_return {}; }
};

class GateWindow : public ::testing::Test, protected test::QuickWindow {
protected:
    void TearDown() override
    {
        view.reset();
        gateServices.reset();
        AppearanceSettings::instance().publishLocale(std::nullopt);
        harness.reset();
    }

    void open(const QString &language, std::shared_ptr<SecureValueStore> store = signedOutStore(), SsoAdapters sso = {})
    {
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        harness = std::make_unique<SessionHarness>(std::move(store), std::nullopt, std::move(sso));
        answerGateStart(*harness);
        const AuthGateServices services = windowGateServices(*harness, windowUi, policy, lifecycle);
        // The gate is made while the window loads, before its host is known.
        gateServices.emplace([services] { return services; });
        if (beforeGate)
            beforeGate();

        create();
        ASSERT_TRUE(setSource(QStringLiteral(TAVIN_ACCOUNTS_TEST_QML "/GateWindow.qml")));
        auto *host = qobject_cast<QuickUiHost *>(view->rootObject()->property("host").value<QObject *>());
        ASSERT_NE(host, nullptr);
        windowUi.attach(host);
        ASSERT_TRUE(show());
        auto *gateItem = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("authGate"));
        ASSERT_NE(gateItem, nullptr);
        gate = gateItem->property("gateState").value<AuthGateState *>();
        ASSERT_NE(gate, nullptr);
    }

    template <typename T = QQuickItem>
    T *find(const QString &name) const
    {
        if (T *found = view->rootObject()->findChild<T *>(name))
            return found;
        // A repeater's items are in the item tree only.
        return qobject_cast<T *>(findItem(view->rootObject(), name));
    }

    // Scrolls the sign-in screen so the item is in view.
    void reveal(QQuickItem *item)
    {
        auto *scroller = find(QStringLiteral("signInScroller"));
        if (!scroller || !item)
            return;
        auto *content = scroller->property("contentItem").value<QQuickItem *>();
        const QPointF at = item->mapToItem(content, QPointF(0, 0));
        const qreal maxY = std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
        const qreal y = std::clamp<qreal>(at.y() + item->height() / 2 - scroller->height() / 2, 0, maxY);
        scroller->setProperty("contentY", y);
        QTest::qWait(50);
    }

    void click(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        reveal(item);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    void type(const QString &field, const QString &text)
    {
        auto *item = find(field);
        ASSERT_NE(item, nullptr);
        reveal(item);
        item->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(view.get(), c.toLatin1());
    }

    void save(const QString &name) { ASSERT_TRUE(view->grabWindow().save(shotPath(name))); }

    // The screen's top and, when it scrolls, its bottom.
    void saveScrolled(const QString &name)
    {
        auto *scroller = find(QStringLiteral("signInScroller"));
        ASSERT_NE(scroller, nullptr);
        scroller->setProperty("contentY", 0);
        QTest::qWait(50);
        save(name);
        const qreal overflow = scroller->property("contentHeight").toReal() - scroller->height();
        if (overflow > 1) {
            scroller->setProperty("contentY", overflow);
            QTest::qWait(80);
            save(name + "_bottom");
            scroller->setProperty("contentY", 0);
        }
    }

    std::unique_ptr<SessionHarness> harness;
    std::function<void()> beforeGate;
    CountingPolicy policy;
    AppLifecycleSource lifecycle;
    DeferredUiHost<QuickUiHost> windowUi;
    std::optional<ScopedScreenServices<AuthGateServices>> gateServices;
    AuthGateState *gate = nullptr;
};

class SignInScreenShots : public GateWindow, public ::testing::WithParamInterface<const char *> {};

TEST_P(SignInScreenShots, EveryFlowAndMethodShowsItsWholeTexts)
{
    const QString language = QString::fromLatin1(GetParam());
    open(language);
    ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn && find("signInScreen"); }, 5000));
    QTest::qWait(500);

    // The title follows the language; the language selector sits at the end of the reading direction.
    EXPECT_EQ(find("signInTitle")->property("text").toString(), language == "ru" ? "Тавин VPN" : "Tavin VPN");
    auto *selector = find("auth_language_selector");
    const qreal selectorX = selector->mapToScene(QPointF(selector->width() / 2, 0)).x();
    if (language == "ar")
        EXPECT_LT(selectorX, 265);
    else
        EXPECT_GT(selectorX, 265);
    EXPECT_EQ(find("languageCode")->property("text").toString(), language.toUpper());

    const struct {
        Flow flow;
        Method method;
        const char *name;
    } looks[] = {{Flow::Login, Method::EmailOtp, "login_email"},
                 {Flow::Login, Method::LoginPassword, "login_password"},
                 {Flow::Login, Method::SeedPhrase, "login_key"},
                 {Flow::Registration, Method::EmailOtp, "register_email"},
                 {Flow::Registration, Method::LoginPassword, "register_password"},
                 {Flow::Registration, Method::SeedPhrase, "register_key"}};
    for (const auto &look : looks) {
        gate->form().selectFlow(look.flow);
        gate->form().selectMethod(look.method);
        QTest::qWait(350);
        const QString name = QStringLiteral("sign_in_%1_%2").arg(QString::fromLatin1(look.name), language);
        saveScrolled(name);
        expectNothingCut(find("signInScreen"), name);
        // An assistive tool reads every control of the flow by name: fields, chips, the word cells.
        EXPECT_TRUE(accessibleTreeSound(find("signInScreen"), name));
    }
}

// The keyboard walk over every flow and method: each actionable node shown is
// a Tab stop with its ring, and the tree reads sound.
TEST_P(SignInScreenShots, KeyboardAloneReachesEveryControlOfEachFlow)
{
    const QString language = QString::fromLatin1(GetParam());
    open(language);
    ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn && find("signInScreen"); }, 5000));
    QTest::qWait(500);
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto *host = qobject_cast<QuickUiHost *>(view->rootObject()->property("host").value<QObject *>());
    ASSERT_NE(host, nullptr);
    for (const Flow flow : {Flow::Login, Flow::Registration}) {
        for (const Method method : {Method::EmailOtp, Method::LoginPassword, Method::SeedPhrase}) {
            gate->form().selectFlow(flow);
            gate->form().selectMethod(method);
            QTest::qWait(350);
            const std::string where =
                QStringLiteral("sign-in %1 %2 %3").arg(int(flow)).arg(int(method)).arg(language).toStdString();
            test::KeyboardWalk walk;
            EXPECT_TRUE(test::keyboardReachable(view.get(), *host, QString::fromStdString(where), &walk));
            EXPECT_TRUE(test::screenTreeSound(view.get(), *host, QString::fromStdString(where)));
            EXPECT_GE(walk.tabStops.size(), 5u) << where;
        }
    }
}

// The language menu: an opaque box of its own under every entry, nothing of
// the page showing through, no stray shape at the window's corner; Escape
// closes it, and so does a choice.
TEST_P(SignInScreenShots, LanguageMenuIsOpaqueAndClosesOnAChoice)
{
    const QString language = QString::fromLatin1(GetParam());
    open(language);
    ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn && find("auth_language_selector"); }, 5000));
    QTest::qWait(450);
    const QImage before = view->grabWindow();
    auto *menu = view->rootObject()->findChild<QObject *>(QStringLiteral("signInLanguageMenu"));
    ASSERT_NE(menu, nullptr);
    auto *content = menu->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(content, nullptr);

    // The rows are made as the menu opens; the first frame that shows the
    // menu already shows them in their places, so nothing moves under the pointer.
    std::optional<bool> rowsInPlaceAtFirstFrame;
    const auto firstFrame = QObject::connect(view.get(), &QQuickWindow::frameSwapped, [&] {
        if (!rowsInPlaceAtFirstFrame && menu->property("visible").toBool())
            rowsInPlaceAtFirstFrame = menuRowsLaidOut(content);
    });
    // The button is "Language" with the checked entry as its value; the menu is named "Language".
    QAccessibleInterface *selector = QAccessible::queryAccessibleInterface(find("auth_language_selector"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->text(QAccessible::Name), sign_in_texts::language.current());
    const QString chosen = SignInTexts().chosenLanguage();
    const QString chosenName = chosen.isEmpty() ? sign_in_texts::systemLanguage.current()
        : chosen == "en"                        ? QStringLiteral("English")
        : chosen == "ru"                        ? QStringLiteral("Русский")
        : chosen == "zh"                        ? QStringLiteral("中文")
                                                : QStringLiteral("العربية");
    EXPECT_EQ(selector->text(QAccessible::Description), chosenName);
    click(find("auth_language_selector"));
    ASSERT_TRUE(waitUntil([&] { return rowsInPlaceAtFirstFrame.has_value(); }, 2000));
    QAccessibleInterface *menuNode = QAccessible::queryAccessibleInterface(content->parentItem());
    ASSERT_NE(menuNode, nullptr);
    EXPECT_EQ(menuNode->role(), QAccessible::PopupMenu);
    EXPECT_EQ(menuNode->text(QAccessible::Name), sign_in_texts::language.current());
    QObject::disconnect(firstFrame);
    EXPECT_TRUE(*rowsInPlaceAtFirstFrame);
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }, 2000));
    QTest::qWait(100);
    const QString name = QStringLiteral("sign_in_language_menu_") + language;
    const QImage shot = view->grabWindow();
    ASSERT_TRUE(shot.save(shotPath(name)));
    expectOpaqueMenu(shot, content, name);
    EXPECT_EQ(shot.copy(0, 0, 40, 40), before.copy(0, 0, 40, 40)) << name.toStdString();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }, 2000));

    // Choosing the language already in use closes the menu and keeps it.
    click(find("auth_language_selector"));
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool() && menuRowsLaidOut(content); }, 2000));
    QQuickItem *current = nullptr;
    for (QQuickItem *entry : content->childItems()) {
        if (entry->property("current").toBool())
            current = entry;
    }
    ASSERT_NE(current, nullptr);
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      current->mapToScene(QPointF(current->width() / 2, current->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }, 2000));
    EXPECT_EQ(find("languageCode")->property("text").toString(), language.toUpper());
}

// Tab walks the sign-in form; each control shows the focus ring in turn
// (a text field shows its caret and Material's accent line instead).
TEST_P(SignInScreenShots, TabShowsTheFocusRingOnEachControlInTurn)
{
    const QString language = QString::fromLatin1(GetParam());
    open(language);
    ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn && find("signInScreen"); }, 5000));
    QTest::qWait(500);
    QStringList visited;
    int rings = 0;
    for (int step = 0; step < 30; ++step) {
        QTest::keyClick(view.get(), Qt::Key_Tab);
        QTest::qWait(30);
        QQuickItem *focused = view->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        const QString id = focused->objectName() + QLatin1Char('@') + QString::number(quintptr(focused), 16);
        if (visited.contains(id))
            break;
        visited << id;
        if (focused->inherits("QQuickTextInput")) {
            EXPECT_TRUE(focused->property("cursorVisible").toBool()) << focused->objectName().toStdString();
            continue;
        }
        reveal(focused);
        QTest::qWait(30);
        const QString where = QStringLiteral("sign_in_tab_%1_%2").arg(language).arg(step);
        const QImage shot = view->grabWindow();
        if (language == QLatin1String("en") || language == QLatin1String("ar"))
            shot.save(shotPath(where));
        expectFocusRingShown(shot, focused, where);
        ++rings;
    }
    EXPECT_GE(rings, 5) << visited.join(',').toStdString();
    for (const char *control : {"auth_language_selector", "auth_submit_button"})
        EXPECT_TRUE(std::any_of(visited.begin(), visited.end(),
                                [&](const QString &id) { return id.startsWith(QString::fromLatin1(control) + '@'); }))
            << control << " in " << visited.join(',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, SignInScreenShots, ::testing::Values("en", "ru", "zh", "ar"));

// A live switch leaves every flow and method reading as a fresh start in that
// language does (the e-mail code button once kept "Get code").
TEST_F(GateWindow, ALiveLanguageSwitchReadsAsAFreshStart)
{
    const struct {
        Flow flow;
        Method method;
    } looks[] = {{Flow::Login, Method::EmailOtp},
                 {Flow::Login, Method::LoginPassword},
                 {Flow::Login, Method::SeedPhrase},
                 {Flow::Registration, Method::EmailOtp},
                 {Flow::Registration, Method::LoginPassword},
                 {Flow::Registration, Method::SeedPhrase}};
    const auto readAll = [&] {
        std::vector<QStringList> texts;
        for (const auto &look : looks) {
            gate->form().selectFlow(look.flow);
            gate->form().selectMethod(look.method);
            QTest::qWait(350);
            // The registration phrase is drawn afresh for each gate: its words are no text of the screen.
            QStringList shown = shownTexts(find("signInScreen"));
            shown.removeIf([](const QString &line) {
                return line.startsWith(QLatin1String("seed_word_"))
                    || line.startsWith(QLatin1String("seedPhraseDisplay="));
            });
            texts.push_back(shown);
        }
        return texts;
    };
    for (const char *language : {"ru", "zh", "ar"}) {
        SCOPED_TRACE(language);
        open(QStringLiteral("en"));
        ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn && find("signInScreen"); }, 5000));
        QTest::qWait(450);
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(QString::fromLatin1(language)));
        QTest::qWait(100);
        const std::vector<QStringList> switched = readAll();
        view.reset();

        open(QString::fromLatin1(language));
        ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn && find("signInScreen"); }, 5000));
        QTest::qWait(450);
        const std::vector<QStringList> fresh = readAll();
        ASSERT_EQ(switched.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i)
            EXPECT_EQ(switched[i].join(u'\n').toStdString(), fresh[i].join(u'\n').toStdString()) << i;
        view.reset();
    }
}

TEST_F(GateWindow, ChoosingALanguageFollowsIt)
{
    open(QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return find("auth_language_selector") != nullptr; }, 5000));
    QTest::qWait(450);
    gate->form().chooseLanguage(QStringLiteral("ru"));
    ASSERT_TRUE(waitUntil([&] { return AppearanceSettings::instance().localeCode() == "ru"; }, 2000));
    EXPECT_EQ(find("languageCode")->property("text").toString(), "RU");
    EXPECT_EQ(find("signInTitle")->property("text").toString(), "Тавин VPN");
    gate->form().chooseLanguage(QString());
    ASSERT_TRUE(waitUntil([&] { return AppearanceSettings::instance().localeCode().isEmpty(); }, 2000));
    EXPECT_EQ(find("languageCode")->property("text").toString(), currentAppLocalizations().localeName().toUpper());
}

TEST_F(GateWindow, ProgressAndRestoreErrorViews)
{
    // The restore waits on a held snapshot: the progress view.
    auto hold = std::make_shared<Hold>();
    auto store = std::make_shared<LockedStore>();
    store->values.insert(QStringLiteral("account_device_client_id"), kDeviceId);
    store->values.insert(QStringLiteral("grpc_access_token"), QStringLiteral("access"));
    store->values.insert(QStringLiteral("grpc_refresh_token"), QStringLiteral("refresh"));
    open(QStringLiteral("en"), store);
    harness->server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)).heldBy(hold));
    QTest::qWait(300);
    EXPECT_EQ(gate->view(), View::Progress);
    EXPECT_NE(find("gateSpinner"), nullptr);
    save(QStringLiteral("gate_progress"));
    hold->release();
    view.reset();

    for (const char *language : {"en", "ar"}) {
        auto locked = std::make_shared<LockedStore>();
        locked->locked = false;
        locked->values.insert(QStringLiteral("account_device_client_id"), kDeviceId);
        beforeGate = [locked] { locked->locked = true; };
        open(QString::fromLatin1(language), locked);
        beforeGate = nullptr;
        ASSERT_TRUE(waitUntil([&] { return gate->view() == View::RestoreError; }, 5000));
        QTest::qWait(200);
        // A keyring that refuses (a locked one) is named as such.
        EXPECT_FALSE(gate->noKeyringService());
        EXPECT_EQ(find("restoreErrorText")->property("text").toString(), sign_in_texts::restoreFailed.current());
        save(QStringLiteral("gate_restore_error_%1").arg(QString::fromLatin1(language)));
        expectNothingCut(view->rootObject(), QStringLiteral("restore error"));
        locked->locked = false;
        click(find("restoreRetryButton"));
        ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn; }, 5000));
        view.reset();
    }
}

// Types the address, asks for a code, types it and signs in; the hand-off
// follows the progress view and hands over to the main page.
TEST_F(GateWindow, EmailSignInThroughTheHandOffToTheMainPage)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "animation paused" : "animation running");
        open(QStringLiteral("en"));
        ASSERT_TRUE(waitUntil([&] { return find("emailField") != nullptr; }, 5000));
        QTest::qWait(450);

        // No address: no request.
        click(find("emailCodeButton"));
        QTest::qWait(200);
        EXPECT_EQ(harness->calls(paths::requestEmailCode), 0u);

        usermanager::RequestEmailCodeResponse sent;
        sent.set_success(true);
        harness->server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent));
        type(QStringLiteral("emailField"), QStringLiteral("neo@example.org"));
        EXPECT_EQ(gate->form().email(), "neo@example.org");
        click(find("emailCodeButton"));
        ASSERT_TRUE(waitUntil([&] { return gate->form().codeSent(); }, 5000));
        usermanager::RequestEmailCodeRequest codeRequest;
        ASSERT_TRUE(codeRequest.ParseFromString(callsOf(harness->server, paths::requestEmailCode).at(0).requestBytes));
        EXPECT_EQ(codeRequest.email(), "neo@example.org");
        auto *codeButton = find("emailCodeButton");
        EXPECT_EQ(codeButton->property("text").toString(), "Retry in 1:59");
        EXPECT_FALSE(codeButton->isEnabled());
        if (!paused)
            save(QStringLiteral("sign_in_code_sent_en"));

        type(QStringLiteral("emailCodeField"), QStringLiteral("123456"));
        harness->server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("a-1", "r-1", "42")));
        std::vector<View> views;
        QObject::connect(gate, &AuthGateState::viewChanged, [&] { views.push_back(gate->view()); });
        click(find("auth_submit_button"));
        ASSERT_TRUE(waitUntil([&] { return find("postAuthHandoff") != nullptr; }, 5000));
        QElapsedTimer sinceHandoff;
        sinceHandoff.start();
        // Which end finished the hand-off: the flight's last step (done within that same turn of the event
        // loop) or the fallback timer.
        auto *flight = qobject_cast<PostAuthHandoffState *>(
            find<QObject>(QStringLiteral("postAuthHandoff"))->property("handoffState").value<QObject *>());
        ASSERT_NE(flight, nullptr);
        bool flightEnded = false;
        bool aTurnSinceTheEnd = false;
        std::optional<bool> doneAtTheFlightsEnd;
        std::optional<double> progressWhenDone;
        QObject::connect(flight, &PostAuthHandoffState::progressChanged, flight, [&] {
            if (flight->progress() < 1.0 || std::exchange(flightEnded, true))
                return;
            QTimer::singleShot(0, flight, [&] { aTurnSinceTheEnd = true; });
        });
        QObject::connect(flight, &PostAuthHandoffState::doneChanged, flight, [&] {
            doneAtTheFlightsEnd = flightEnded && !aTurnSinceTheEnd;
            progressWhenDone = flight->progress();
        });
        EXPECT_EQ(views, (std::vector{View::Progress, View::Main}));
        usermanager::AuthenticateRequest request;
        ASSERT_TRUE(request.ParseFromString(callsOf(harness->server, paths::authenticate).at(0).requestBytes));
        EXPECT_EQ(request.method(), usermanager::AUTH_METHOD_EMAIL_CODE);
        EXPECT_EQ(request.email(), "neo@example.org");
        EXPECT_EQ(request.code(), "123456");
        EXPECT_EQ(request.client_device_id(), kDeviceId.toStdString());
        if (paused) {
            auto *animation = find<QObject>(QStringLiteral("handoffAnimation"));
            ASSERT_NE(animation, nullptr);
            animation->setProperty("paused", true);
        } else {
            QTest::qWait(600);
            save(QStringLiteral("handoff_en"));
        }
        ASSERT_TRUE(waitUntil([&] { return find("mainPageStandIn") != nullptr; }, 5000));
        const qint64 took = sinceHandoff.elapsed();
        ASSERT_TRUE(doneAtTheFlightsEnd.has_value());
        // Never well before the flight's 1.8 s or the fallback's 2.4 s (the clock here starts a little
        // after the hand-off's own, by as much as a loaded machine delays this test); how much later a
        // loaded machine shows it is not the hand-off's business.
        if (paused) {
            EXPECT_LT(*progressWhenDone, 1.0) << "the fallback ends a stalled flight";
            EXPECT_GE(took, 2000);
        } else {
            EXPECT_TRUE(*doneAtTheFlightsEnd) << "the flight's end, not the fallback, ends a running flight";
            EXPECT_GE(took, 1400);
        }
        view.reset();
        harness.reset();
        runSync(SettingsStore::instance().saveAuthMethod(std::nullopt));
    }
}

// The e-mail sign-in as a user does it, at a user's speed, with the pointer
// moved to where each control is on screen (never scrolled there by the
// test): the first press of the submit button half a second after the code
// is typed signs in.
TEST_F(GateWindow, TheFirstSignInPressAfterTypingTheCodeSignsIn)
{
    for (const char *language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        open(QString::fromLatin1(language));
        ASSERT_TRUE(waitUntil([&] { return find("emailField") != nullptr; }, 5000));
        QTest::qWait(450);
        // Moves the pointer onto the control where the window shows it, then clicks.
        const auto press = [&](const char *name) {
            QQuickItem *item = find(QString::fromLatin1(name));
            ASSERT_NE(item, nullptr);
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            ASSERT_TRUE(QRectF(0, 0, view->width(), view->height()).contains(box))
                << name << " is not wholly in the window: " << box.y() << "+" << box.height();
            // Nor under the snack bar, whose tap only takes it away.
            if (QQuickItem *snack = find(QStringLiteral("snackBar")); snack && snack->isVisible())
                ASSERT_FALSE(snack->mapRectToScene(QRectF(0, 0, snack->width(), snack->height())).intersects(box))
                    << name << " is under the snack bar";
            const QPoint at = box.center().toPoint();
            QTest::mouseMove(view.get(), at - QPoint(30, 20));
            QTest::qWait(40);
            QTest::mouseMove(view.get(), at);
            QTest::qWait(120);
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
        };
        const auto typeSlowly = [&](const QString &text) {
            for (const QChar c : text) {
                QTest::keyClick(view.get(), c.toLatin1());
                QTest::qWait(70);
            }
        };

        usermanager::RequestEmailCodeResponse sent;
        sent.set_success(true);
        harness->server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent));
        ASSERT_NO_FATAL_FAILURE(press("emailField"));
        typeSlowly(QStringLiteral("neo@example.org"));
        ASSERT_NO_FATAL_FAILURE(press("emailCodeButton"));
        ASSERT_TRUE(waitUntil([&] { return gate->form().codeSent(); }, 5000));
        QTest::qWait(300);
        ASSERT_NO_FATAL_FAILURE(press("emailCodeField"));
        typeSlowly(QStringLiteral("123456"));
        EXPECT_EQ(gate->form().emailCode(), "123456");
        harness->server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("a-1", "r-1", "42")));
        QTest::qWait(500);
        save(QStringLiteral("sign_in_code_typed_%1").arg(QLatin1String(language)));
        ASSERT_NO_FATAL_FAILURE(press("auth_submit_button"));
        EXPECT_TRUE(waitUntil([&] { return harness->calls(paths::authenticate) == 1; }, 3000))
            << "the first press sent nothing";
        view.reset();
        harness.reset();
        runSync(SettingsStore::instance().saveAuthMethod(std::nullopt));
        runSync(SettingsStore::instance().saveAuthIdentity(std::nullopt));
    }
}

TEST_F(GateWindow, HandOffTextInRussianAndArabic)
{
    for (const char *language : {"ru", "ar"}) {
        open(QString::fromLatin1(language));
        ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn; }, 5000));
        harness->server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("a-1", "r-1", "42")));
        gate->form().selectMethod(Method::LoginPassword);
        gate->form().setLogin("neo");
        gate->form().setPassword("pass-word-1");
        gate->form().submitForm();
        ASSERT_TRUE(waitUntil([&] { return find("postAuthHandoff") != nullptr; }, 5000));
        QTest::qWait(700);
        save(QStringLiteral("handoff_%1").arg(QString::fromLatin1(language)));
        expectNothingCut(find("postAuthHandoff"), QStringLiteral("hand-off"));
        view.reset();
        harness.reset();
    }
}

TEST_F(GateWindow, AppleAndGoogleButtonsOverScriptedPlatforms)
{
    for (const char *language : {"en", "ar"}) {
        auto apple = std::make_shared<ScriptedApple>();
        open(QString::fromLatin1(language), signedOutStore(),
             {std::make_shared<AppleSignIn>(apple),
              std::make_shared<GoogleSignIn>(std::make_shared<ScriptedGoogle>(), QStringLiteral("client"))});
        ASSERT_TRUE(waitUntil([&] { return gate->form().appleVisible() && gate->form().googleVisible(); }, 5000));
        QTest::qWait(450);
        for (const char *button : {"telegram_sign_in_button", "apple_sign_in_button", "google_sign_in_button"}) {
            ASSERT_NE(find(QString::fromLatin1(button)), nullptr) << button;
            EXPECT_TRUE(find(QString::fromLatin1(button))->isVisible()) << button;
        }
        saveScrolled(QStringLiteral("sign_in_providers_%1").arg(QString::fromLatin1(language)));
        gate->form().selectFlow(Flow::Registration);
        QTest::qWait(300);
        saveScrolled(QStringLiteral("sign_in_providers_register_%1").arg(QString::fromLatin1(language)));
        expectNothingCut(find("signInScreen"), QStringLiteral("providers"));

        // While the Apple dialog is open every button is disabled; the Google mark turns grey.
        gate->form().applePressed();
        ASSERT_TRUE(waitUntil([&] { return gate->form().busy(); }, 3000));
        auto *google = find(QStringLiteral("googleMarkPainter"));
        ASSERT_NE(google, nullptr);
        EXPECT_TRUE(google->property("disabled").toBool());
        EXPECT_FALSE(find("telegram_sign_in_button")->isEnabled());
        QTest::qWait(200);
        saveScrolled(QStringLiteral("sign_in_providers_busy_%1").arg(QString::fromLatin1(language)));
        apple->answer->fail(std::make_exception_ptr(AppleAuthorizationError("canceled", "The user canceled.")));
        ASSERT_TRUE(waitUntil([&] { return !gate->form().busy(); }, 3000));
        EXPECT_TRUE(find("apple_sign_in_button")->isEnabled());
        view.reset();
        harness.reset();
    }
}

TEST_F(GateWindow, PolicyWithoutMethodsShowsTheNoteInsteadOfTheChips)
{
    open(QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return find("signInScreen") != nullptr; }, 5000));
    policy.disable(
        {"email_otp_auth_v1", "login_password_auth_v1", "seed_phrase_auth_v1", "telegram_auth_challenge_v1"});
    QTest::qWait(500);
    EXPECT_TRUE(find("noMethodNote")->isVisible());
    EXPECT_FALSE(find("methodChips")->isVisible());
    EXPECT_FALSE(find("telegram_sign_in_button")->isVisible());
    save(QStringLiteral("sign_in_no_methods_en"));
}

// Every secret typed into the form before a sign-in is gone once that
// session ends: the next person at the machine finds no password, code or
// recovery word of the last one in any flow or method (the login and the
// e-mail address may stay).
TEST_F(GateWindow, SignOutLeavesNoSecretInAnyField)
{
    open(QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn && find("emailField"); }, 5000));
    SignInFormState &form = gate->form();
    usermanager::RequestEmailCodeResponse sent;
    sent.set_success(true);
    // A field by name, a recovery cell ("seed_word_N") in the grid of the flow.
    const auto field = [&](const char *name) -> QQuickItem * {
        if (!QLatin1String(name).startsWith(QLatin1String("seed_word_")))
            return find(QString::fromLatin1(name));
        QQuickItem *grid = find(form.flow() == Flow::Login ? "seedSignInGrid" : "seedRegisterGrid");
        return grid ? findItem(grid, QString::fromLatin1(name)) : nullptr;
    };
    const auto waitFor = [&](const char *name) { return waitUntil([&] { return field(name) != nullptr; }, 5000); };
    const auto typeInto = [&](const char *name, const QString &text) {
        QQuickItem *item = field(name);
        ASSERT_NE(item, nullptr) << name;
        reveal(item);
        item->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(view.get(), c.toLatin1());
    };

    // The e-mail code of the sign-in flow (the code requested below, for the
    // registration, starts the one cool-down both share).
    type(QStringLiteral("emailField"), QStringLiteral("bob@example.org"));
    type(QStringLiteral("emailCodeField"), QStringLiteral("123456"));
    // Recovery words typed to sign in: words no new phrase can hold, so the
    // registration's generated cells never show them by chance.
    ASSERT_FALSE(isRecoveryWord(QStringLiteral("wisdom")) || isRecoveryWord(QStringLiteral("zebra")));
    form.selectMethod(Method::SeedPhrase);
    ASSERT_TRUE(waitFor("seed_word_2"));
    typeInto("seed_word_1", QStringLiteral("wisdom"));
    typeInto("seed_word_2", QStringLiteral("zebra"));
    // The registration fields, the e-mail code of the registration among them.
    form.selectMethod(Method::LoginPassword);
    form.selectFlow(Flow::Registration);
    ASSERT_TRUE(waitUntil([&] { return find("optionalEmailField") && find("optionalEmailField")->isVisible(); }, 5000));
    type(QStringLiteral("loginField"), QStringLiteral("bobnewbie"));
    type(QStringLiteral("passwordField"), QStringLiteral("correct-horse-bat-1"));
    type(QStringLiteral("confirmPasswordField"), QStringLiteral("correct-horse-bat-1"));
    type(QStringLiteral("optionalEmailField"), QStringLiteral("bob@example.org"));
    harness->server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent));
    click(find("auth_register_email_code_button"));
    ASSERT_TRUE(waitUntil([&] { return form.registrationCodeSent(); }, 5000));
    type(QStringLiteral("registrationCodeField"), QStringLiteral("654321"));
    ASSERT_EQ(form.registrationCode(), "654321");
    ASSERT_EQ(form.recoveryWords().mid(0, 2), (QStringList{"wisdom", "zebra"}));

    // Signed in with the login and password, then signed out.
    form.selectFlow(Flow::Login);
    harness->server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("a-1", "r-1", "42")));
    click(find("auth_submit_button"));
    ASSERT_TRUE(waitUntil([&] { return find("mainPageStandIn") != nullptr; }, 8000));
    runSync(harness->controller.logout());
    ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn && find("loginField"); }, 5000));

    EXPECT_EQ(form.password(), QString());
    EXPECT_EQ(form.confirmPassword(), QString());
    EXPECT_EQ(form.emailCode(), QString());
    EXPECT_EQ(form.registrationCode(), QString());
    EXPECT_EQ(form.optionalEmail(), QString());
    EXPECT_FALSE(form.codeSent());
    EXPECT_FALSE(form.registrationCodeSent());
    const QStringList secrets{"123456", "654321", "correct-horse-bat-1", "wisdom", "zebra"};
    // What each field of each flow and method shows.
    for (const Flow flow : {Flow::Login, Flow::Registration}) {
        for (const Method method : {Method::EmailOtp, Method::LoginPassword, Method::SeedPhrase}) {
            form.selectFlow(flow);
            form.selectMethod(method);
            SCOPED_TRACE(form.fieldsKey().toStdString());
            // The login and the address may stay; the rest is empty, but
            // for a new phrase's cells when creating an account.
            const struct {
                Method method;
                const char *name;
                bool empty;
            } fields[] = {
                {Method::EmailOtp, "emailField", false},
                {Method::EmailOtp, "emailCodeField", true},
                {Method::LoginPassword, "loginField", false},
                {Method::LoginPassword, "passwordField", true},
                {Method::LoginPassword, "confirmPasswordField", true},
                {Method::LoginPassword, "optionalEmailField", true},
                {Method::LoginPassword, "registrationCodeField", true},
                {Method::SeedPhrase, "seed_word_1", flow == Flow::Login},
                {Method::SeedPhrase, "seed_word_2", flow == Flow::Login},
            };
            for (const auto &f : fields) {
                if (f.method != method)
                    continue;
                ASSERT_TRUE(waitFor(f.name)) << f.name;
                const QString text = field(f.name)->property("text").toString();
                EXPECT_FALSE(secrets.contains(text)) << f.name << " still shows " << text.toStdString();
                if (f.empty) {
                    EXPECT_EQ(text, QString()) << f.name;
                }
            }
            for (const QString &word : form.recoveryWords())
                EXPECT_FALSE(secrets.contains(word));
        }
    }
    // Not a secret: the login and the address may stay.
    EXPECT_EQ(form.login(), "bobnewbie");
    EXPECT_EQ(form.email(), "bob@example.org");
    view.reset();
    harness.reset();
    runSync(SettingsStore::instance().saveAuthMethod(std::nullopt));
    runSync(SettingsStore::instance().saveAuthIdentity(std::nullopt));
}

// The focus stays with the sign-in screen when the focused control goes
// busy or the route it opened closes, so the next Tab goes on from there.
class GateFocusWindow : public GateWindow {
protected:
    void openSignIn()
    {
        registerAccountsRoutes();
        open(QStringLiteral("en"));
        ASSERT_TRUE(waitUntil([&] { return gate->view() == View::SignIn && find("emailField"); }, 5000));
        QTest::qWait(450);
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        host = qobject_cast<QuickUiHost *>(view->rootObject()->property("host").value<QObject *>());
        ASSERT_NE(host, nullptr);
        QAccessible::setActive(true);
    }

    // Focused on a control of the sign-in screen that Tab stops at.
    ::testing::AssertionResult focusOnAScreenControl() const
    {
        QQuickItem *focused = focusedItem(view.get());
        QQuickItem *screen = find("signInScreen");
        if (!focused || !screen || !screen->isAncestorOf(focused))
            return ::testing::AssertionFailure() << "focus on " << describe(focused).toStdString();
        if (!focused->activeFocusOnTab() || !focused->isEnabled() || !focused->isVisible())
            return ::testing::AssertionFailure()
                << "focus on " << describe(focused).toStdString() << ", which is no Tab stop";
        return ::testing::AssertionSuccess();
    }

    // Space on `closer` closes the route on top; the form is idle again after it.
    void closeFromTheKeyboard(QQuickItem *closer)
    {
        ASSERT_NE(closer, nullptr);
        keyFocus(closer);
        QTest::keyClick(view.get(), Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 0; }, 3000));
        ASSERT_TRUE(waitUntil([&] { return !gate->form().busy(); }, 3000));
        QTest::qWait(100);
    }

    // An item of the routes over the screen (made in the host's layer, not under the root object).
    QQuickItem *inRoute(const char *name) const { return findItem(view->contentItem(), QString::fromLatin1(name)); }

    static bool within(QQuickItem *focused, QQuickItem *item)
    {
        return focused && item && (focused == item || item->isAncestorOf(focused));
    }

    QuickUiHost *host = nullptr;
};

TEST_F(GateFocusWindow, ABusyGetCodeKeepsTheFocusSoTabGoesOnToTheCodeField)
{
    ASSERT_NO_FATAL_FAILURE(openSignIn());
    type(QStringLiteral("emailField"), QStringLiteral("neo@example.org"));
    auto hold = std::make_shared<Hold>();
    usermanager::RequestEmailCodeResponse sent;
    sent.set_success(true);
    harness->server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent).heldBy(hold));
    QQuickItem *codeButton = find("emailCodeButton");
    reveal(codeButton);
    keyFocus(codeButton);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !codeButton->isEnabled(); }, 3000));
    QTest::qWait(50);
    QQuickItem *focused = focusedItem(view.get());
    EXPECT_TRUE(focused && find("signInScreen")->isAncestorOf(focused)) << describe(focused).toStdString();

    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(within(focusedItem(view.get()), find("emailCodeField")))
        << "the next Tab reached " << describe(focusedItem(view.get())).toStdString();
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return gate->form().codeSent(); }, 5000));
}

TEST_F(GateFocusWindow, CancelInTheDeviceLimitDialogGivesTheFocusBackToTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(openSignIn());
    gate->form().selectMethod(Method::LoginPassword);
    ASSERT_TRUE(waitUntil([&] { return find("passwordField") != nullptr; }, 3000));
    type(QStringLiteral("loginField"), QStringLiteral("neo"));
    type(QStringLiteral("passwordField"), QStringLiteral("pass-word-1"));
    usermanager::AuthenticateResponse refused;
    refused.set_error_code("device_limit_exceeded");
    refused.set_device_limit_ticket("ticket-1");
    auto *limit = refused.mutable_device_limit_state();
    limit->set_effective_limit(1);
    auto *laptop = limit->add_devices();
    laptop->set_device_id("d-laptop");
    laptop->set_device_name("Work laptop");
    laptop->set_platform("windows");
    harness->server.enqueue(paths::authenticate, ScriptedAnswer::reply(refused));

    QQuickItem *submit = find("auth_submit_button");
    reveal(submit);
    keyFocus(submit);
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 1 && inRoute("deviceLimitCancel"); }, 5000))
        << "routes " << host->routeCount() << ", busy " << gate->form().busy() << ", message "
        << gate->form().property("message").toString().toStdString() << ", calls "
        << harness->calls(paths::authenticate) + harness->calls(paths::createChallenge);
    QTest::qWait(300);
    // One titled dialog node around it (the route's frame; the content adds
    // none of its own), the platform by its name.
    QStringList dialogs;
    for (QQuickItem *item = inRoute("deviceLimitDialog"); item; item = item->parentItem()) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
        if (node && node->role() == QAccessible::Dialog)
            dialogs << node->text(QAccessible::Name);
    }
    EXPECT_EQ(dialogs, QStringList{device_limit_texts::dlTitle.current()});
    EXPECT_TRUE(shownTexts(inRoute("deviceLimitDialog")).join(QLatin1Char('\n')).contains(QStringLiteral("=Windows")));

    ASSERT_NO_FATAL_FAILURE(closeFromTheKeyboard(inRoute("deviceLimitCancel")));
    // The focus stays with the screen (its opener is still busy), so the next Tab goes on in it.
    QQuickItem *focused = focusedItem(view.get());
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, view->contentItem());
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(focusOnAScreenControl());
}

TEST_F(GateFocusWindow, ClosingTheTelegramPageGivesTheFocusBackToTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(openSignIn());
    QQuickItem *telegram = find("telegram_sign_in_button");
    ASSERT_NE(telegram, nullptr);
    reveal(telegram);
    keyFocus(telegram);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 1 && inRoute("telegramSheetCloseButton"); }, 5000))
        << "routes " << host->routeCount() << ", busy " << gate->form().busy() << ", message "
        << gate->form().property("message").toString().toStdString() << ", calls "
        << harness->calls(paths::authenticate) + harness->calls(paths::createChallenge);
    QTest::qWait(300);
    QQuickItem *close = inRoute("telegramSheetCloseButton");
    QAccessibleInterface *closeNode = QAccessible::queryAccessibleInterface(close);
    ASSERT_NE(closeNode, nullptr);
    // Named with what it closes, as its tooltip reads.
    EXPECT_EQ(closeNode->text(QAccessible::Name), telegram_texts::tgCloseSignIn.current());
    EXPECT_EQ(close->property("label").toString(), telegram_texts::tgCloseSignIn.current());

    ASSERT_NO_FATAL_FAILURE(closeFromTheKeyboard(close));
    EXPECT_TRUE(focusOnAScreenControl());
}

// The password typed into the sign-in and registration fields reads in no
// accessible text (the field keeps its name).
TEST_F(GateFocusWindow, ThePasswordsTypedIntoTheFormRevealNothingToAssistiveTools)
{
    ASSERT_NO_FATAL_FAILURE(openSignIn());
    gate->form().selectMethod(Method::LoginPassword);
    ASSERT_TRUE(waitUntil([&] { return find("passwordField") != nullptr; }, 3000));
    reveal(find("passwordField"));
    EXPECT_TRUE(typedPasswordStaysHidden(view.get(), find("passwordField"), QStringLiteral("Pa55word-sign")));
    EXPECT_FALSE(accessibleTextsOf(find("passwordField")).join(QString()).isEmpty()) << "its name stays";

    gate->form().selectFlow(Flow::Registration);
    ASSERT_TRUE(waitUntil([&] { return find("confirmPasswordField") != nullptr; }, 3000));
    for (const char *field : {"passwordField", "confirmPasswordField"}) {
        reveal(find(QString::fromLatin1(field)));
        EXPECT_TRUE(
            typedPasswordStaysHidden(view.get(), find(QString::fromLatin1(field)), QStringLiteral("S3cret-register")))
            << field;
    }
}

} // namespace
} // namespace tavin::test
