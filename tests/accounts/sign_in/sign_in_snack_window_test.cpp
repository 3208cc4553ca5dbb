// The sign-in screen in a real window with the snack bars it meets: the
// settings-reset snacks over a truncated settings file (shown at start, before
// the screen is built) and over a FIFO, and a failure snack after a refused
// code request, lie over none of its controls ("Email code", "Sign in"), in
// four languages; the reset snack's path reads in its order, in Arabic too; a
// submit's specific message stays its whole time before the generic one
// follows; no snack moves the header (the language button) but by what keeps
// the button just pressed in view. Screenshots go to build/artifacts/.
#include "accounts/sign_in/gate_window.h"

#include "accounts/sign_in/auth_gate_state.h"
#include "accounts/sign_in/sign_in_texts.h"
#include "common/deferred_ui_host.h"
#include "common/focus_checks.h"
#include "common/hostile_files.h"
#include "common/qt_printers.h"
#include "common/quick_window.h"
#include "common/wait_until.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "settings/preferences_store.h"
#include "settings/settings_save_failure.h"
#include "ui/quick_ui_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QtQml/qqmlextensionplugin.h>

#include <optional>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_AccountsPlugin)

namespace tavin::test {
namespace {

// Whether `part` of `text` shows its characters from left to right in their
// order on each line, `text` laid out in the font of `label` and the direction
// of its first strong letter, wrapped at the label's width or, with
// `oneLine`, on one line (where the path cannot escape to a line of its own).
::testing::AssertionResult readsInOrder(const QString &text, const QString &part, QQuickItem *label,
                                        bool oneLine = false)
{
    const int start = text.indexOf(part);
    if (start < 0)
        return ::testing::AssertionFailure() << "no " << part.toStdString();
    QTextLayout layout(text, label->property("font").value<QFont>());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(oneLine ? 100000 : label->width());
    layout.endLayout();
    qreal previous = 0;
    for (int i = start; i < start + part.size(); ++i) {
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty())
            return ::testing::AssertionFailure() << "no glyph for character " << i;
        const qreal x = runs.first().positions().first().x();
        const bool sameLine =
            i > start && layout.lineForTextPosition(i).lineNumber() == layout.lineForTextPosition(i - 1).lineNumber();
        if (sameLine && x < previous)
            return ::testing::AssertionFailure()
                << "\"" << part.mid(i - start, 1).toStdString() << "\" at " << x << " left of the one before it";
        previous = x;
    }
    return ::testing::AssertionSuccess();
}

class SignInSnackWindow : public ::testing::TestWithParam<const char *>, protected QuickWindow {
protected:
    void TearDown() override
    {
        if (host)
            host->hideSnack();
        view.reset();
        peers.close();
    }

    void open()
    {
        ASSERT_TRUE(peers.open(*this, QStringLiteral(TAVIN_ACCOUNTS_TEST_QML "/GateWindow.qml"),
                               QString::fromLatin1(GetParam())));
        host = peers.host;
    }

    // The snack shows whole (faded in) and, within a layout check, over no control.
    ::testing::AssertionResult clearOfControls()
    {
        QQuickItem *bar = host->snackBar();
        if (!waitUntil([&] { return bar && bar->opacity() == 1.0 && controlsUnderSnack(view.get(), *host).isEmpty(); },
                       2000))
            return ::testing::AssertionFailure()
                << "under the snack: " << controlsUnderSnack(view.get(), *host).join(", ").toStdString();
        return ::testing::AssertionSuccess();
    }

    // The top of the screen's header (the language button) in the window.
    qreal headerTop() const
    {
        QQuickItem *selector = find(QStringLiteral("auth_language_selector"));
        return selector ? selector->mapToScene(QPointF(0, 0)).y() : -1;
    }

    GateWindowPeers peers;
    QuickUiHost *host = nullptr;
};

TEST_P(SignInSnackWindow, NoSnackLiesOverAControlOfTheSignInScreen)
{
    const QString language = QString::fromLatin1(GetParam());
    ASSERT_NO_FATAL_FAILURE(open());
    // The settings files the store cannot read, in the test's own folder.
    QTemporaryDir dir;
    const QString truncated = dir.filePath(QStringLiteral("truncated/tavin-vpn/settings.ini"));
    const QString fifo = dir.filePath(QStringLiteral("fifo/tavin-vpn/settings.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(truncated).absolutePath()) && QDir().mkpath(QFileInfo(fifo).absolutePath()));
    writeBytes(truncated, "[General]\nlocale=ru\n[Sess");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Notice {
        const char *what;
        QString text;
        // The path the user must act on.
        QString path;
    };
    std::vector<Notice> notices;
    for (const QString &path : {truncated, fifo}) {
        const std::optional<PreferencesStore::Damage> damage = PreferencesStore(path).damage();
        ASSERT_TRUE(damage) << path.toStdString();
        notices.push_back({damage->keptOnWrite ? "truncated" : "fifo",
                           settingsResetText(*damage, path, currentAppLocalizations()),
                           damage->keptOnWrite ? damage->keptAs : path});
    }
    EXPECT_EQ(notices[0].path, truncated + QStringLiteral(".broken"));
    EXPECT_EQ(notices[1].what, std::string("fifo"));

    // At start, as over a damaged settings file: shown before the sign-in screen is built.
    host->showSnack(notices[0].text, SnackOptions::seconds(10));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("emailCodeButton")) != nullptr; }, 5000));
    for (const char *name : {"emailCodeButton", "auth_submit_button"}) {
        QQuickItem *button = find(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible() && button->isEnabled()) << name;
    }
    QQuickItem *label = find(QStringLiteral("snackText"));
    ASSERT_NE(label, nullptr);
    // The snack takes its room at the bottom: the header stays where it is.
    const qreal top = headerTop();
    EXPECT_GE(top, 0);
    for (const Notice &notice : notices) {
        SCOPED_TRACE(notice.what);
        if (&notice != &notices.front())
            host->showSnack(notice.text, SnackOptions::seconds(10, false, true));
        ASSERT_TRUE(waitUntil([&] { return label->property("text").toString() == notice.text; }, 2000));
        EXPECT_TRUE(clearOfControls());
        EXPECT_EQ(headerTop(), top);
        EXPECT_TRUE(notice.text.contains(isolated(notice.path)));
        EXPECT_TRUE(readsInOrder(notice.text, notice.path, label));
        EXPECT_TRUE(readsInOrder(notice.text, notice.path, label, true));
        shot(QStringLiteral("sign_in_snack_settings_reset_%1_%2").arg(QLatin1String(notice.what), language));
    }
    // What the isolates mend: without them the Arabic sentence takes the path's
    // neutral slashes and full stop into its own direction.
    if (language == QLatin1String("ar")) {
        QString bare = notices.front().text;
        bare.remove(QChar(0x2068)).remove(QChar(0x2069));
        EXPECT_FALSE(readsInOrder(bare, notices.front().path, label, true));
    }
    host->hideSnack();

    // A failure snack after the code request is refused.
    usermanager::RequestEmailCodeResponse refused;
    refused.set_success(false);
    peers.harness->server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(refused));
    QQuickItem *email = find(QStringLiteral("emailField"));
    ASSERT_NE(email, nullptr);
    email->forceActiveFocus(Qt::TabFocusReason);
    type(QStringLiteral("neo@example.org"));
    ASSERT_TRUE(layoutSettles(view.get()));
    click(QStringLiteral("emailCodeButton"));
    const qreal topBefore = headerTop();
    EXPECT_GE(topBefore, 0);
    ASSERT_TRUE(waitUntil([&] { return host->snackVisible(); }, 5000));
    EXPECT_EQ(host->snackText(), sign_in_texts::couldNotSendCode.current());
    EXPECT_TRUE(clearOfControls());
    // The button just pressed stays in view above the bar: the screen moves
    // only by what that takes, never more than the bar's room.
    QQuickItem *pressed = find(QStringLiteral("emailCodeButton"));
    EXPECT_TRUE(waitUntil([&] { return insideViewport(pressed, find(QStringLiteral("signInScroller"))); }, 1000));
    EXPECT_LE(topBefore - headerTop(), host->snackInset());
    shot(QStringLiteral("sign_in_snack_failure_%1").arg(language));
}

INSTANTIATE_TEST_SUITE_P(Languages, SignInSnackWindow, ::testing::Values("en", "ru", "ar", "zh"));

// The order of the messages is one language's matter: one is enough.
class SignInSnackOrder : public SignInSnackWindow {};

// Registering with passwords that differ: "Passwords do not match" shows for
// its whole time (a screen reader reads it out unbroken), and only after it
// has gone does the generic message follow; it never replaces the first.
TEST_P(SignInSnackOrder, TheGenericMessageFollowsTheSpecificOneOnceItHasGone)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("auth_submit_button")) != nullptr; }, 5000));
    auto *gateItem = find(QStringLiteral("authGate"));
    ASSERT_NE(gateItem, nullptr);
    auto *gate = gateItem->property("gateState").value<AuthGateState *>();
    ASSERT_NE(gate, nullptr);
    gate->form().selectFlow(SignInFormState::Flow::Registration);
    gate->form().selectMethod(SignInFormState::Method::LoginPassword);
    gate->form().setLogin(QStringLiteral("neo"));
    gate->form().setPassword(QStringLiteral("pass-word-1"));
    gate->form().setConfirmPassword(QStringLiteral("pass-word-2"));

    struct Change {
        qint64 at;
        QString text;
    };
    std::vector<Change> changes;
    QElapsedTimer clock;
    clock.start();
    // Ends the recording before the records go (TearDown hides the snack).
    QObject recording;
    QObject::connect(host, &QuickUiHost::snackChanged, &recording, [&] {
        changes.push_back({clock.elapsed(), host->snackVisible() ? host->snackText() : QString()});
    });
    const QString specific = sign_in_texts::passwordsDoNotMatch.current();
    const QString generic = sign_in_texts::actionFailed.current();
    click(QStringLiteral("auth_submit_button"));
    ASSERT_TRUE(waitUntil([&] { return host->snackVisible(); }, 5000));
    if (host->snackText() == specific) {
        EXPECT_TRUE(clearOfControls());
        shot(QStringLiteral("sign_in_snack_passwords_differ"));
        EXPECT_EQ(host->queuedSnacks(), QStringList{generic});
    }
    ASSERT_TRUE(waitUntil([&] { return host->snackText() == generic; }, 15000));

    QStringList shown;
    for (const Change &change : changes)
        shown << change.text;
    ASSERT_EQ(shown, (QStringList{specific, QString(), generic})) << "the generic message must follow, not replace";
    // A coarse timer may fire up to 5 % early; a replacement would come at once.
    EXPECT_GE(changes[1].at - changes[0].at, 3800);
    EXPECT_TRUE(host->queuedSnacks().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(English, SignInSnackOrder, ::testing::Values("en"));

} // namespace
} // namespace tavin::test
