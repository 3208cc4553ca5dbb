// The main page in a real window under Xvfb: the home screen at the top,
// centred within its width limit, its empty location card with the backend
// out of reach, and the home's dialogs answering through the UI host. Screenshots go to build/artifacts/. In a network
// namespace of its own: the page's location load never leaves the machine.
#include "home/home_page_state.h"
#include "home/home_service_adapters.h"
#include "home/home_routes.h"
#include "home/home_texts.h"
#include "home/main_page_state.h"
#include "home/routing/app_icon_cache.h"

#include "core/screen_services.h"

#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"

#include "common/layout_settles.h"
#include "common/quick_window.h"
#include "common/run_sync.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Static QML plugins have to be referenced from the program, or the linker may drop them and the
// imports in the test's QML fail at run time.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_HomePlugin)

namespace tavin {
namespace {

// Each test gets its own window and reaches the UI host through the root object. TearDown destroys
// the window while the icon cache and the services scope, both members, are still alive.
class MainPageWindow : public ::testing::Test, protected test::QuickWindow {
protected:
    static void SetUpTestSuite() { registerHomeRoutes(); }

    void SetUp() override
    {
        create(true);
        // The provider has to be on the engine before the source is loaded, so that image URLs
        // resolve from the first binding on.
        installAppIconProvider(*view->engine(), icons);
        ASSERT_TRUE(setSource(QStringLiteral(TAVIN_HOME_TEST_QML "/MainPageWindow.qml")));
        ASSERT_TRUE(show());
        // A missing property or an object of another type ends up as null here, which the
        // assertion below catches.
        host = qobject_cast<QuickUiHost *>(view->rootObject()->property("host").value<QObject *>());
        ASSERT_NE(host, nullptr);
    }

    void TearDown() override
    {
        // The settings object is shared by the whole process, so a locale published by one test
        // would otherwise carry over into the next.
        AppearanceSettings::instance().publishLocale(std::nullopt);
        view.reset();
    }

    void save(const QString &name)
    {
        // Creates the missing parent directories too; saving an image does not. A failed assertion
        // in this helper leaves only the helper, and the calling test runs on, marked as failed.
        QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
        ASSERT_TRUE(view->grabWindow().save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + name
                                            + qEnvironmentVariable("TAVIN_SHOT_SUFFIX") + ".png"));
    }

    // Signs in, waits for the home page and its first location load; the home's state.
    HomePageState *showHome(QQuickItem **homeOut)
    {
        view->rootObject()->setProperty("signedIn", true);
        QQuickItem *home = nullptr;
        // The page is built after signedIn changes, so the lookup is repeated while events run,
        // for up to 3 seconds. On a timeout homeOut is left untouched.
        if (!QTest::qWaitFor(
                [&] {
                    home = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("homePage"));
                    return home != nullptr;
                },
                3000))
            return nullptr;
        *homeOut = home;
        auto *page = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("mainPage"));
        auto *state = page ? page->property("homeState").value<HomePageState *>() : nullptr;
        // The load also ends when the backend is out of reach, so this wait does not need an
        // answer. A null return from here on comes with homeOut already set, so callers check the
        // returned state.
        if (!state || !QTest::qWaitFor([&] { return !state->locationsLoading(); }, 10000))
            return nullptr;
        return state;
    }

    void click(QQuickItem *item)
    {
        // The centre is mapped to scene coordinates, which are the window's own in a QQuickView.
        // Layout has to be settled before the call, or the click lands where the item used to be.
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Null until SetUp finds it. The lambda below captures this and not the pointer, so a later
    // call sees the assigned host.
    QuickUiHost *host = nullptr;
    AppIconCache icons;
    // The states the main page makes get the process's services over this window's host.
    ScopedScreenServices<HomeServices> services{[this] { return HomeServices::process(host, &icons); }};
};

TEST_F(MainPageWindow, ShowsTheHomeAtTheTopCentredWithinItsWidthLimit)
{
    QQuickItem *home = nullptr;
    ASSERT_NE(showHome(&home), nullptr);
    save(QStringLiteral("main_page"));

    // The backend cannot be reached from this namespace: the empty card.
    auto *empty = home->findChild<QQuickItem *>(QStringLiteral("locationsEmptyCard"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());

    struct Case {
        int window;
        qreal width;
    };
    // Below 760 the home keeps a width of 530, from 760 it follows the window, and it stops at
    // 960. The expected left edge is half of what remains: 85 for a window of 700, 0 for 760 and
    // 120 for 1200.
    for (const Case c : {Case{530, 530}, Case{700, 530}, Case{759, 530}, Case{760, 760}, Case{1200, 960}}) {
        SCOPED_TRACE(c.window);
        view->resize(c.window, 810);
        // A resize reaches the root item only once the window system has answered, so measuring at
        // once could read the previous case's width.
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(view->rootObject()->width()) == c.window; }, 2000));
        QCoreApplication::processEvents();
        EXPECT_EQ(home->width(), c.width);
        const QPointF topLeft = home->mapToScene(QPointF(0, 0));
        EXPECT_EQ(topLeft.y(), 0);
        // Half a pixel is allowed because an odd remainder does not divide evenly: 759 leaves 229,
        // so the exact edge is 114.5.
        EXPECT_NEAR(topLeft.x(), (c.window - c.width) / 2, 0.5);
    }
}

// The Russian page's long labels wrap inside their buttons without a binding
// loop over a label's width, at each width the page takes.
TEST_F(MainPageWindow, TheRussianPageLaysOutWithoutABindingLoop)
{
    QStringList warnings;
    QObject::connect(view->engine(), &QQmlEngine::warnings, [&](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            warnings << error.toString();
    });
    // The warnings are already being collected and the page does not exist yet, so its first
    // layout is in Russian and a loop reported while it is built counts as well.
    AppearanceSettings::instance().publishLocale(normalizeAppLanguage(QStringLiteral("ru")));
    QQuickItem *home = nullptr;
    ASSERT_NE(showHome(&home), nullptr);
    // The last step goes back to 530, so the labels also have to wrap again when the page shrinks
    // from its widest.
    for (const int width : {530, 760, 1200, 530}) {
        view->resize(width, 810);
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(view->rootObject()->width()) == width; }, 15000)) << width;
        ASSERT_TRUE(test::layoutSettles(view.get())) << width;
    }
    // Only binding loops fail the test; the full list of warnings is printed with the failure for
    // context.
    EXPECT_TRUE(warnings.filter(QStringLiteral("Binding loop")).isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MainPageWindow, TheHomeDialogsCloseWithTheirAnswer)
{
    // Arabic is the right-to-left case, in which the dialog's buttons are mirrored.
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(QString::fromLatin1(code)));
        const AppLocalizations &l = currentAppLocalizations();
        const QString text = home_texts::conflictClose.in(l) + "\n\n" + home_texts::conflictRestoreHint.in(l)
            + "\n\nwg0: default route via 10.8.0.1 dev wg0";
        const QVariantMap conflict{{"title", home_texts::conflictTitle.in(l)},
                                   {"text", text},
                                   {"cancelLabel", home_texts::ok.in(l)},
                                   {"confirmLabel", home_texts::restore.in(l)}};
        // A dialog ends with its answer, so each button gets a newly opened one.
        for (const bool restore : {true, false}) {
            const RouteHandle route = host->open(home_routes::conflict, conflict, RouteOptions::dialog());
            QQuickItem *dialog = host->contentOf(route);
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->objectName(), QStringLiteral("homeDialog"));
            // The button positions compared below and the point clicked are both read from the
            // current geometry, so the layout has to be at rest first.
            ASSERT_TRUE(test::layoutSettles(view.get()));
            if (restore)
                save(QStringLiteral("home_conflict_dialog_%1").arg(QLatin1String(code)));
            auto *confirm = dialog->findChild<QQuickItem *>(QStringLiteral("homeDialogConfirm"));
            auto *cancel = dialog->findChild<QQuickItem *>(QStringLiteral("homeDialogCancel"));
            ASSERT_TRUE(confirm && cancel);
            // The confirm button sits at the end of the reading direction.
            const qreal confirmX = confirm->mapToScene(QPointF(0, 0)).x();
            const qreal cancelX = cancel->mapToScene(QPointF(0, 0)).x();
            if (QLatin1String(code) == QLatin1String("ar"))
                EXPECT_LT(confirmX, cancelX);
            else
                EXPECT_GT(confirmX, cancelX);
            click(restore ? confirm : cancel);
            ASSERT_TRUE(QTest::qWaitFor([&] { return route.isFinished(); }, 2000));
            // Cancelling has to give a result that holds false, not an empty one, hence the
            // separate check for a value before the comparison.
            const RouteResult result = test::runSync(route.result());
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->toBool(), restore);
        }

        const QVariantMap unstable{{"icon", "warning"},
                                   {"title", home_texts::connectionUnstable.in(l)},
                                   {"text", home_texts::connectionDropped.in(l)},
                                   {"confirmLabel", home_texts::ok.in(l)}};
        const RouteHandle route = host->open(home_routes::unstable, unstable, RouteOptions::dialog());
        QQuickItem *dialog = host->contentOf(route);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(test::layoutSettles(view.get()));
        save(QStringLiteral("home_unstable_dialog_%1").arg(QLatin1String(code)));
        // The map above has no cancelLabel. The button still exists in the tree, where findChild
        // also finds hidden items, but it must not be visible.
        EXPECT_FALSE(dialog->findChild<QQuickItem *>(QStringLiteral("homeDialogCancel"))->isVisible());
        // This dialog is never answered, so it is closed here to let the next language start
        // without an open route.
        host->clearToRoot();
    }
}

} // namespace
} // namespace tavin
