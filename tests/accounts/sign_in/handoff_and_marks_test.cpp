// The hand-off's motion and timing, and the painted marks of the sign-in screen.
#include "accounts/sign_in/post_auth_handoff_state.h"
#include "accounts/sign_in/sign_in_painters.h"
#include "ui/symbol_icon.h"

#include "common/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavin;
using namespace std::chrono_literals;

TEST(HandoffMotion, FadesInAndOutRisesToTheRightAndPeaksInSizeAtThreeTenths)
{
    struct Row {
        double t, opacity, dx, dy, scale;
    };
    const std::vector<Row> rows = {
        {0.0, 0.0, 0, 0, 1.08},         {0.05, 0.5, 3, -12.5, 1.1}, {0.1, 1.0, 6, -25, 1.12},
        {0.3, 1.0, 18, -75, 1.2},       {0.5, 1.0, 30, -125, 1.12}, {0.92, 1.0, 55.2, -230, 0.952},
        {0.96, 0.5, 57.6, -240, 0.936}, {1.0, 0.0, 60, -250, 0.92},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.t);
        const HandoffMotion m = handoffMotion(row.t);
        EXPECT_NEAR(m.opacity, row.opacity, 1e-9);
        EXPECT_NEAR(m.dx, row.dx, 1e-9);
        EXPECT_NEAR(m.dy, row.dy, 1e-9);
        EXPECT_NEAR(m.scale, row.scale, 1e-9);
    }
    // The curve the page's animation uses: slow, fast, slow.
    EXPECT_NEAR(handoffCurve(0), 0, 1e-6);
    // The curve is symmetric about its midpoint: 0.129 and 0.871 add up to 1. The tolerances are
    // wider than for the motion because these expected values are rounded.
    EXPECT_NEAR(handoffCurve(0.5), 0.5, 1e-3);
    EXPECT_NEAR(handoffCurve(1), 1, 1e-6);
    EXPECT_NEAR(handoffCurve(0.25), 0.129, 2e-3);
    EXPECT_NEAR(handoffCurve(0.75), 0.871, 2e-3);
}

TEST(HandoffState, EndsOnceWhicheverComesFirstAndNotAfterTheSwitchWentAway)
{
    // The fallback ends it when the animation never does.
    {
        // The animation's 1800 ms never matter here, since nothing reports its end before the 150
        // ms fallback sets done.
        PostAuthHandoffState state({1800ms, 150ms}, false);
        int done = 0;
        QObject::connect(&state, &PostAuthHandoffState::doneChanged, [&] { ++done; });
        QElapsedTimer timer;
        timer.start();
        state.start();
        ASSERT_TRUE(test::waitUntil([&] { return state.done(); }, 2000));
        // A coarse Qt timer may fire up to 5% early, 7.5 ms of 150. The bound of 140 allows for
        // that and still catches an end that comes at once.
        EXPECT_GE(timer.elapsed(), 140);
        // Each of the three other ways to end comes too late and must not emit doneChanged a
        // second time.
        state.setProgress(1);
        state.animationFinished();
        state.finish();
        EXPECT_EQ(done, 1);
    }
    // The animation's end; the fallback has no effect afterwards.
    {
        PostAuthHandoffState state({100ms, 200ms}, false);
        int done = 0;
        QObject::connect(&state, &PostAuthHandoffState::doneChanged, [&] { ++done; });
        state.start();
        state.setProgress(0.5);
        // An animation that stops halfway is no end: its finish counts once progress has reached
        // 1. No event loop runs between these calls, so the fallback cannot be what ends it.
        state.animationFinished();
        EXPECT_FALSE(state.done());
        state.setProgress(1);
        state.animationFinished();
        EXPECT_TRUE(state.done());
        QTest::qWait(300);
        EXPECT_EQ(done, 1);
        EXPECT_NEAR(state.mascotOpacity(), 0, 1e-9);
    }
    // Disposed while running: nothing ends it.
    {
        PostAuthHandoffState state({100ms, 100ms}, false);
        state.start();
        state.dispose();
        // Waits well past the 100 ms fallback, so a timer that survived dispose() would have
        // fired. The two calls below then try the animation's way to end.
        QTest::qWait(250);
        state.setProgress(1);
        state.animationFinished();
        EXPECT_FALSE(state.done());
    }
    EXPECT_EQ(HandoffTimings::forRun(true).animation, 420ms);
    EXPECT_EQ(HandoffTimings::forRun(true).fallback, 700ms);
    EXPECT_EQ(HandoffTimings::forRun(false).animation, 1800ms);
}

namespace {
QImage paintedMark(bool disabled, QSize size = {72, 72})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the tests read alpha 0 as "nothing painted here".
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintGoogleMark(painter, QRectF(QPointF(0, 0), QSizeF(size)), disabled);
    return image;
}
} // namespace

TEST(GoogleMark, FourColoursOnTheGridGreyAtFiftyFivePercentWhenDisabled)
{
    // Points on the 18-unit grid, 4 px per unit.
    struct Spot {
        const char *name;
        double x, y;
        QRgb colour;
    };
    const std::vector<Spot> spots = {
        {"crossbar", 15, 9, qRgb(0x42, 0x85, 0xF4)},
        {"bottom arc", 9, 16.2, qRgb(0x34, 0xA8, 0x53)},
        {"left arc", 1.6, 9, qRgb(0xFB, 0xBC, 0x05)},
        {"top arc", 9, 1.6, qRgb(0xEA, 0x43, 0x35)},
    };
    const QImage enabled = paintedMark(false);
    const QImage disabled = paintedMark(true);
    for (const Spot &spot : spots) {
        SCOPED_TRACE(spot.name);
        // The cast truncates: the left arc's 1.6 units are 6.4 px and become column 6, the bottom
        // arc's 16.2 units become row 64.
        const QPoint at(int(spot.x * 4), int(spot.y * 4));
        EXPECT_EQ(enabled.pixelColor(at).rgb(), QColor(spot.colour).rgb());
        const QColor grey = disabled.pixelColor(at);
        // Premultiplied storage rounds a channel by one.
        EXPECT_NEAR(grey.red(), 0x98, 1);
        EXPECT_NEAR(grey.green(), 0xA2, 1);
        EXPECT_NEAR(grey.blue(), 0xB3, 1);
        // 0.55 * 255 is 140.25, stored as 140, which reads back as about 0.549.
        EXPECT_NEAR(grey.alphaF(), 0.55, 0.01);
    }
    // The centre of the "G" and the gap at its right top stay empty.
    EXPECT_EQ(qAlpha(enabled.pixel(36, 20)), 0);
    EXPECT_EQ(qAlpha(enabled.pixel(int(16.5 * 4), int(4 * 4))), 0);

    // Large, for a person to look at.
    QImage sheet(400, 140, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x2B, 0x23, 0x22));
    QPainter painter(&sheet);
    paintGoogleMark(painter, QRectF(10, 10, 120, 120), false);
    paintGoogleMark(painter, QRectF(140, 10, 120, 120), true);
    paintSymbol(painter, QStringLiteral("apple"), QRectF(270, 10, 60, 60), Qt::white);
    paintSymbol(painter, QStringLiteral("telegram"), QRectF(330, 10, 60, 60), Qt::white);
    paintSymbol(painter, QStringLiteral("key"), QRectF(270, 75, 60, 60), Qt::white);
    paintSymbol(painter, QStringLiteral("timer"), QRectF(330, 75, 60, 60), Qt::white);
    painter.end();
    // QImage::save does not create missing folders.
    QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
    EXPECT_TRUE(sheet.save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/sign_in_marks.png")));

    // A wide space: the mark is the centred square of its height.
    const QImage wide = paintedMark(false, {144, 72});
    // The square is 72 px wide and starts at (144 - 72) / 2 = 36, so column 10 lies in the empty
    // margin and the left arc moves to 36 + 6 = 42. A mark stretched to the full width would fail
    // both checks.
    EXPECT_EQ(qAlpha(wide.pixel(10, 36)), 0);
    EXPECT_EQ(wide.pixelColor(36 + int(1.6 * 4), 36).rgb(), QColor(0xFB, 0xBC, 0x05).rgb());
}
