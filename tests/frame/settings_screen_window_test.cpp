// The settings screen in a real window under Xvfb, in the four languages and
// its three start-at-login states; screenshots go to build/artifacts/.
#include "frame/settings_screen_state.h"
#include "frame/vpn_app_state.h"
#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"

#include "support/quick_window.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_FramePlugin)

namespace tavin {
namespace {

enum class Look { settled, busy, repair };

class ScriptedAutostart : public AutostartService {
public:
    explicit ScriptedAutostart(Look look)
        : AutostartService(AutostartDesktopEntry(QStringLiteral("/opt/tavin/tavin-app"), QStringLiteral("/nonexistent"))), m_look(look) {}
    QCoro::Task<AutostartResult> readState() override
    {
        if (m_look == Look::repair)
            co_return AutostartResult{false, false, QStringLiteral("Exception: Permission denied")};
        co_return AutostartResult{true, true, {}};
    }
    QCoro::Task<AutostartResult> setEnabled(bool) override
    {
        auto never = SharedResult<>::create();
        co_await never->wait();
        co_return AutostartResult{};
    }

private:
    Look m_look;
};

SettingsScreenServices servicesFor(Look look)
{
    SettingsScreenServices s;
    s.readAutoStart = []() -> QCoro::Task<bool> { co_return false; };
    s.saveAutoStart = [](bool) -> QCoro::Task<> { co_return; };
    s.readAutoReconnect = []() -> QCoro::Task<bool> { co_return true; };
    s.saveAutoReconnect = [](bool) -> QCoro::Task<> { co_return; };
    s.readKillSwitch = [look]() -> QCoro::Task<bool> { co_return look != Look::settled; };
    s.saveKillSwitch = [](bool) -> QCoro::Task<> { co_return; };
    s.readLocale = []() -> QCoro::Task<std::optional<QString>> { co_return AppearanceSettings::instance().localeCode(); };
    s.setLocale = [](std::optional<QString>) -> QCoro::Task<> { co_return; };
    s.currentLocale = [] { return AppearanceSettings::instance().locale(); };
    s.makeAutostart = [look] { return std::make_shared<ScriptedAutostart>(look); };
    return s;
}

const char *lookName(Look look)
{
    switch (look) {
    case Look::settled: return "settled";
    case Look::busy: return "busy";
    case Look::repair: return "repair";
    }
    return "";
}

class SettingsWindow : public ::testing::TestWithParam<std::tuple<const char *, Look>>, protected test::QuickWindow {
protected:
    void SetUp() override
    {
        registerFrameRoutes();
        ASSERT_TRUE(load(QStringLiteral(TAVIN_FRAME_TEST_QML "/ScreenWindow.qml")));
        host = qobject_cast<QuickUiHost *>(view->rootObject()->property("host").value<QObject *>());
        ASSERT_NE(host, nullptr);
        setDefaultUiHost(host);
    }

    void TearDown() override
    {
        SettingsScreenState::setDefaultServices(std::nullopt);
        AppearanceSettings::instance().publishLocale(std::nullopt);
        view.reset();
    }

    QuickUiHost *host = nullptr;
};

TEST_P(SettingsWindow, ShowsEveryRowInTheLanguageAndState)
{
    const auto [language, look] = GetParam();
    const QString code = QString::fromLatin1(language);
    AppearanceSettings::instance().publishLocale(normalizeAppLanguage(code));
    SettingsScreenState::setDefaultServices(servicesFor(look));

    const RouteHandle route = host->open(QStringLiteral("settings"));
    QQuickItem *screen = host->contentOf(route);
    ASSERT_NE(screen, nullptr);
    auto *state = screen->property("state").value<SettingsScreenState *>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->autoRecovery(); }, 3000));
    if (look == Look::busy)
        state->toggleAutostart(false);
    // Switches finish their slide.
    QTest::qWait(700);

    const QString name = QStringLiteral("settings_%1_%2").arg(code, QString::fromLatin1(lookName(look)))
        + qEnvironmentVariable("TAVIN_SHOT_SUFFIX");
    QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
    const QImage shot = view->grabWindow();
    ASSERT_TRUE(shot.save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + name + ".png"));

    test::expectNothingCut(screen, name);
    EXPECT_EQ(state->autostartBusy(), look == Look::busy);
    EXPECT_EQ(state->autostartNeedsRepair(), look == Look::repair);

    // The back button sits at the start of the reading direction.
    auto *back = screen->findChild<QQuickItem *>(QStringLiteral("settingsBackButton"));
    ASSERT_NE(back, nullptr);
    const qreal backX = back->mapToScene(QPointF(back->width() / 2, 0)).x();
    if (code == "ar")
        EXPECT_GT(backX, 430) << name.toStdString();
    else
        EXPECT_LT(backX, 100) << name.toStdString();

    // The switches sit at the end of their rows, the accent on when on.
    auto *leak = screen->findChild<QQuickItem *>(QStringLiteral("leakProtectionSwitch"));
    ASSERT_NE(leak, nullptr);
    const qreal leakX = leak->mapToScene(QPointF(leak->width() / 2, 0)).x();
    if (code == "ar")
        EXPECT_LT(leakX, 130) << name.toStdString();
    else
        EXPECT_GT(leakX, 400) << name.toStdString();

    // The language menu lists "System" first, the current language checked;
    // Escape closes the menu, not the page.
    if (look == Look::settled) {
        auto *dropdown = screen->findChild<QQuickItem *>(QStringLiteral("languageDropdown"));
        ASSERT_NE(dropdown, nullptr);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          dropdown->mapToScene(QPointF(dropdown->width() / 2, dropdown->height() / 2)).toPoint());
        QObject *menu = screen->findChild<QObject *>(QStringLiteral("languageMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 2000));
        QTest::qWait(300);
        ASSERT_TRUE(view->grabWindow().save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + name + "_menu.png"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 2000));
        EXPECT_EQ(host->routeCount(), 1);
    }

    // The back button closes the page.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 0; }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsWindow,
                         ::testing::Combine(::testing::Values("en", "ru", "zh", "ar"),
                                            ::testing::Values(Look::settled, Look::busy, Look::repair)));

} // namespace
} // namespace tavin
