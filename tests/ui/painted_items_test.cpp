// The painted items in a real window (Xvfb), also on the software scene graph:
// they draw, take their state names from QML, and their frame clocks stop
// while the window is hidden.
#include "common/layout_settles.h"
#include "common/wait_until.h"
#include "ui/bird_mascot.h"
#include "ui/home_particle_field.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)

namespace tavin {
namespace {

const QString qmlDir = QStringLiteral(TAVIN_UI_TEST_QML);

using test::waitUntil;

class PaintedItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setSource(QUrl::fromLocalFile(qmlDir + "/PaintedItems.qml"));
        ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        root = view->rootObject();
        bound = root->property("boundMascot").value<BirdMascot *>();
        still = root->property("stillMascot").value<BirdMascot *>();
        field = root->property("field").value<HomeParticleField *>();
        ASSERT_TRUE(bound && still && field);
    }

    QColor pixel(const QImage &image, int x, int y)
    {
        return image.pixelColor(x * image.width() / view->width(), y * image.height() / view->height());
    }

    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
    BirdMascot *bound = nullptr;
    BirdMascot *still = nullptr;
    HomeParticleField *field = nullptr;
};

TEST_F(PaintedItems, DrawTheirPicturesInTheWindow)
{
    root->setProperty("animate", false);
    field->setElapsedMs(0);
    ASSERT_TRUE(test::layoutSettles(view.get()));
    const QImage shot = view->grabWindow();
    QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
    const bool software = qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
    shot.save(QStringLiteral(TAVIN_ARTIFACTS_DIR)
              + (software ? "/ui_painted_items_software.png" : "/ui_painted_items.png"));

    // Flags: the German stripes and the Union Jack's red centre (" uk " normalised).
    EXPECT_EQ(pixel(shot, 34, 163).name(), "#111111");
    EXPECT_EQ(pixel(shot, 34, 177).name(), "#ffce00");
    EXPECT_EQ(pixel(shot, 20 + 2 * 40 + 14, 170).name(), "#c8102e");
    EXPECT_EQ(pixel(shot, 37, 212).name(), "#c8102e");
    // The still mascot shows its body in its box; a quarter through its cycle
    // it is 8 px up, with the perch lifted to 77 and raised by the bob.
    EXPECT_EQ(pixel(shot, 73, 50).name(), "#b91c1c");
    EXPECT_EQ(pixel(shot, 44, 73).name(), "#6b4226");
    // The crest is not cut at the box's top edge (y 20): the bob lifts the
    // black crest's tip to about y 17.
    int crestAboveBox = 0;
    for (int y = 14; y < 20; ++y)
        for (int x = 60; x < 68; ++x)
            crestAboveBox += qGray(pixel(shot, x, y).rgb()) < 60;
    EXPECT_GT(crestAboveBox, 0);
    // Particles: faint white dots (12.5 % before they start) where the layout puts them.
    int lighter = 0;
    for (const FloatingParticle &p : homeParticles(12, {420, 260})) {
        const QColor c = pixel(shot, int(p.left + p.size / 2), int(p.top + p.size / 2));
        lighter += std::abs(c.green() - (28 + int(0.125 * (255 - 28)))) <= 8 && c.red() > 185;
    }
    EXPECT_GE(lighter, 8);
    // The hero background: darkening to #991b1b towards its far corner, which is rounded.
    const QColor farCorner = pixel(shot, 392, 224);
    EXPECT_NEAR(farCorner.red(), 0x99, 12);
    EXPECT_NEAR(farCorner.green(), 0x1b, 8);
    EXPECT_EQ(pixel(shot, 399, 229).name(), "#b91c1c");
    // The text format reached QML.
    EXPECT_EQ(root->property("gigabytes").value<QObject *>()->property("text").toString(), "12.5 GB");
}

// The flapping comes from one cycle of frames drawn once: showing two cycles
// draws each frame of the cycle once, and the bob only moves the picture.
TEST_F(PaintedItems, TheMascotDrawsOneCycleOfFramesOnce)
{
    const int frames = still->framesPerCycle();
    ASSERT_EQ(frames, 24); // 800 ms at 30 frames a second
    for (int k = 0; k <= 2 * frames; ++k) {
        still->setPhase(qreal(k) / frames + 0.01);
        view->grabWindow();
    }
    EXPECT_EQ(still->framesDrawn(), frames);
    still->setPhase(0.25);
    EXPECT_EQ(pixel(view->grabWindow(), 73, 50).name(), "#b91c1c");
}

TEST_F(PaintedItems, StateNamesBindFromQml)
{
    EXPECT_EQ(still->visualState(), BirdVisualState::connecting);
    EXPECT_EQ(bound->visualState(), BirdVisualState::idle);
    EXPECT_EQ(bound->periodMs(), 4000);
    root->setProperty("connected", true);
    EXPECT_EQ(bound->visualState(), BirdVisualState::connected);
    EXPECT_EQ(bound->periodMs(), 2000);
    EXPECT_NEAR(still->phase(), 0.25, 1e-9);
}

TEST_F(PaintedItems, ClocksTickWhileShownAndStopWhileHidden)
{
    ASSERT_TRUE(waitUntil([&] { return bound->ticking() && field->ticking(); }));
    const qreal phase = bound->phase();
    const qreal elapsed = field->elapsedMs();
    ASSERT_TRUE(waitUntil([&] { return bound->phase() != phase && field->elapsedMs() > elapsed; }));
    EXPECT_FALSE(still->ticking()); // running: false

    view->hide();
    ASSERT_TRUE(waitUntil([&] { return !bound->ticking() && !field->ticking(); }));
    const qreal hiddenPhase = bound->phase();
    const qreal hiddenElapsed = field->elapsedMs();
    // Nothing may tick while hidden: a tick would have come within this.
    QTest::qWait(300);
    EXPECT_EQ(bound->phase(), hiddenPhase);
    EXPECT_EQ(field->elapsedMs(), hiddenElapsed);

    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(waitUntil([&] { return bound->ticking() && bound->phase() != hiddenPhase; }));
    // Minimised (the window manager iconifies it) they stop as well.
    view->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return view->visibility() == QWindow::Minimized; }, 5000));
    EXPECT_FALSE(bound->ticking());
    EXPECT_FALSE(field->ticking());
    view->showNormal();
    ASSERT_TRUE(waitUntil([&] { return bound->ticking(); }, 5000));
    // The caller's binding stops them too.
    root->setProperty("animate", false);
    EXPECT_FALSE(bound->ticking());
    EXPECT_FALSE(field->ticking());
    const qreal stopped = bound->phase();
    // Nor once stopped.
    QTest::qWait(300);
    EXPECT_EQ(bound->phase(), stopped);
}

} // namespace
} // namespace tavin
