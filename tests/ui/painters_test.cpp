// The painted pictures on QImage: flags, the bird in each state, the particle
// field, and the number format of traffic amounts. Contact sheets of the flags
// and the bird go to build/artifacts/ for a person to look at.
#include "ui/bird_mascot.h"
#include "ui/bird_painter.h"
#include "ui/connect_button_painter.h"
#include "ui/country_flag.h"
#include "ui/sweep_band.h"
#include "ui/hero_background.h"
#include "ui/home_particle_field.h"
#include "ui/traffic_formats.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace tavin {
namespace {

// Draws on a clear canvas and hands back straight, not premultiplied, ARGB. QImage::pixel()
// returns the stored value, so after the conversion a translucent pixel shows its full colour next
// to its alpha: white at 28 % reads as red 255, alpha 71, where the premultiplied form would read
// 71 in each channel.
QImage render(const QSize &size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    // The painter object lives until the function returns, so it is ended by hand: drawing must be
    // finished before the image is converted.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage flag(const QString &code, QSize size = {140, 100})
{
    // Capturing by reference is fine because render() runs the lambda before it returns.
    return render(size, [&](QPainter &p) { CountryFlagPainter::paint(p, code, size); });
}

// Draws the bare bird at a given phase. With the default side of 200 one unit of the design grid
// is two pixels, so grid(image, 43, 56) reads pixel (86, 112). The contact sheets use
// paintBirdFrame() instead, which adds the bob.
QImage bird(BirdVisualState state, qreal phase, int side = 200)
{
    return render({side, side}, [&](QPainter &p) { BirdPainter::paint(p, state, phase, QSizeF(side, side)); });
}

// The pixel at a fraction of the image's width and height.
QRgb at(const QImage &image, qreal fx, qreal fy)
{
    // int() cuts the fraction off and qBound keeps the result inside the image: 0.585 of 140 px is
    // 81.9 and reads column 81, while a fraction of 1 would give 140 and is pulled back to 139.
    return image.pixel(qBound(0, int(fx * image.width()), image.width() - 1),
                       qBound(0, int(fy * image.height()), image.height() - 1));
}

// The pixel under a point of the bird's 100 x 100 design grid.
QRgb grid(const QImage &image, qreal x, qreal y) { return at(image, x / 100, y / 100); }

::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 6)
{
    // Each channel is compared on its own, so antialiasing and rounding may shift it by a few
    // steps. Alpha counts too: a clear pixel does not pass for an opaque one of the same colour.
    const bool close = std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance
        && std::abs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    // The failure text carries both colours in hex. The result also converts to bool, which lets
    // the bird test compare it with an expected flag and so check that a colour is absent.
    return ::testing::AssertionFailure() << QString::number(actual, 16).toStdString() << " is not "
                                         << QString::number(expected, 16).toStdString();
}

void saveArtifact(const QImage &image, const QString &name)
{
    // QImage::save() does not create folders, so the path is made first; mkpath() adds missing
    // parents and succeeds if the folder is already there. The file format follows from the suffix
    // in the name.
    QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
    image.save(QStringLiteral(TAVIN_ARTIFACTS_DIR) + "/" + name);
}

TEST(CountryFlagPainter, KnownFlagsShowTheirColoursAtFixedPoints)
{
    // Positions are fractions of the flag's width and height, so a probe does not depend on the
    // pixel size it is drawn at.
    struct Probe {
        qreal x, y;
        QRgb color;
    };
    struct Case {
        const char *code;
        std::vector<Probe> probes;
    };
    const QRgb white = 0xFFFFFFFF, unionRed = 0xFFC8102E, unionBlue = 0xFF012169;
    // The stripe probes sit at 1/6, 1/2 and 5/6, the centres of three equal stripes. On a flag 100
    // px high these are rows 16, 50 and 83, well away from the borders near 33 and 67 where
    // antialiasing mixes two colours.
    const std::vector<Case> cases = {
        {"DE", {{0.5, 1 / 6.0, 0xFF111111}, {0.5, 0.5, 0xFFDD0000}, {0.5, 5 / 6.0, 0xFFFFCE00}}},
        {"RU", {{0.5, 1 / 6.0, white}, {0.5, 0.5, 0xFF0039A6}, {0.5, 5 / 6.0, 0xFFD52B1E}}},
        {"IR", {{0.5, 1 / 6.0, 0xFF239F40}, {0.5, 0.5, white}, {0.5, 5 / 6.0, 0xFFDA0000}}},
        {"FR", {{1 / 6.0, 0.5, 0xFF0055A4}, {0.5, 0.5, white}, {5 / 6.0, 0.5, 0xFFEF4135}}},
        // Red cross in the middle, white edge beside it, blue field, red diagonal
        // with its white border.
        {"GB",
         {{0.5, 0.5, unionRed},
          {0.5, 0.1, unionRed},
          {0.1, 0.5, unionRed},
          {0.585, 0.2, white},
          {0.3, 0.1, unionBlue},
          {0.2, 0.2, unionRed},
          {0.165, 0.27, white},
          {0.85, 0.85, unionRed}}},
        // Field, both star sizes, and the large star points up (no point downwards).
        {"CN",
         {{0.8, 0.8, 0xFFDE2910},
          {0.26, 0.32, 0xFFFFDE00},
          {0.26, 0.2, 0xFFFFDE00},
          {0.26, 0.45, 0xFFDE2910},
          {0.26, 0.12, 0xFFDE2910},
          {0.52, 0.32, 0xFFFFDE00},
          {0.44, 0.62, 0xFFFFDE00}}},
    };
    // Cells of 150 x 110 hold a 140 x 100 flag with a 5 px margin. The six cases and the six
    // further codes below fill the 4 x 3 cells exactly, so another flag needs another row or it
    // lands outside the sheet.
    QImage sheet(4 * 150, 3 * 110, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x09, 0x09, 0x0B));
    QPainter sheetPainter(&sheet);
    int index = 0;
    for (const Case &c : cases) {
        const QImage image = flag(QString::fromLatin1(c.code));
        for (const Probe &probe : c.probes)
            EXPECT_TRUE(near(at(image, probe.x, probe.y), probe.color))
                << c.code << " at " << probe.x << "," << probe.y;
        // Rounded corners: the very corner stays clear.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.code;
        // The index runs across first, then down: the seventh flag, index 6, goes to column 2, row
        // 1, at (305, 115).
        sheetPainter.drawImage(QPointF(5 + 150 * (index % 4), 5 + 110 * (index / 4)), image);
        ++index;
    }
    // These go on the sheet without an assertion here; the next two tests check how codes are
    // cleaned up and what the badge shows. The index carries on from the loop above.
    for (const char *code : {"UN", "", "ABC", "uk ", "x", "cn"}) {
        sheetPainter.drawImage(QPointF(5 + 150 * (index % 4), 5 + 110 * (index / 4)), flag(QString::fromLatin1(code)));
        ++index;
    }
    sheetPainter.end();
    saveArtifact(sheet, "flags_contact_sheet.png");

    // The sizes the screens use, for a look at small scale.
    QImage small(5 * 40, 4 * 30, QImage::Format_ARGB32_Premultiplied);
    small.fill(QColor(0x09, 0x09, 0x0B));
    QPainter smallPainter(&small);
    // The largest size, 34 x 24, placed 3 px into a 40 x 30 cell, ends at 37 x 27 and leaves its
    // neighbours clear.
    const QList<QSize> sizes = {{34, 24}, {32, 22}, {28, 20}, {23, 16}};
    const char *codes[] = {"DE", "RU", "GB", "FR", "IR"};
    for (int row = 0; row < sizes.size(); ++row)
        for (int col = 0; col < 5; ++col)
            smallPainter.drawImage(QPointF(3 + 40 * col, 3 + 30 * row),
                                   flag(QString::fromLatin1(codes[col]), sizes[row]));
    smallPainter.end();
    // Enlarged three times without smoothing, the default of scaled(), so single pixels stay
    // visible as blocks.
    saveArtifact(small.scaled(small.size() * 3), "flags_small_sizes.png");
}

TEST(CountryFlagPainter, CodesAreTrimmedAndUpperCased)
{
    // Comparing two QImages compares their pixels, so equality here means the whole picture is the
    // same. "UK" is accepted as a second code for the GB flag.
    EXPECT_EQ(flag(" uk "), flag("GB"));
    EXPECT_EQ(flag("gb"), flag("GB"));
    EXPECT_EQ(flag("de"), flag("DE"));
    EXPECT_EQ(flag(" Cn\t"), flag("CN"));
    EXPECT_EQ(flag(" un "), flag("UN"));
}

TEST(CountryFlagPainter, OtherCodesShowALetterBadge)
{
    const QRgb badgeGrey = 0xFFE5E7EB;
    const QImage un = flag("UN");
    // Both probes lie near an edge, outside the letters: column 8 at half height and row 10 at
    // half width.
    EXPECT_TRUE(near(at(un, 0.06, 0.5), badgeGrey));
    EXPECT_TRUE(near(at(un, 0.5, 0.1), badgeGrey));
    // Dark letters in the middle band, none near the edges.
    int dark = 0;
    // A clear pixel has a grey value of 0 and would count as dark, so the alpha test is needed to
    // leave out the rounded corners.
    for (int y = 0; y < un.height(); ++y)
        for (int x = 0; x < un.width(); ++x)
            if (qGray(un.pixel(x, y)) < 100 && qAlpha(un.pixel(x, y)) == 255) {
                ++dark;
                EXPECT_GT(y, 15);
                EXPECT_LT(y, 85);
            }
    // Without this lower bound a badge with no letters at all would pass, since the loop above
    // would then have nothing to check.
    EXPECT_GT(dark, 200);

    // The badge text is at most the first two characters, with "--" standing in for an empty code.
    // A code of blanks is trimmed to empty and ends up at the same "--", as the pictures below
    // show.
    EXPECT_EQ(CountryFlagPainter::badgeText(""), "--");
    EXPECT_EQ(CountryFlagPainter::badgeText("A"), "A");
    EXPECT_EQ(CountryFlagPainter::badgeText("ABC"), "AB");
    // The picture follows: three letters show the first two, empty shows "--".
    EXPECT_EQ(flag("ABC"), flag("AB"));
    EXPECT_EQ(flag("   "), flag("--"));
    EXPECT_EQ(flag(""), flag("--"));
    // The equalities above would also hold if the letters were never drawn; these two show that
    // different text gives a different picture.
    EXPECT_NE(flag("UN"), flag("AB"));
    EXPECT_NE(flag("A"), flag("AB"));
}

TEST(CountryFlagPainter, StripesLeaveNoGapOnSizesNotDividingByThree)
{
    // 20 high (the hero card's row) and 16 high (the region tiles): every row
    // down the middle column is opaque, stripe borders included.
    for (const QSize size : {QSize(28, 20), QSize(23, 16)}) {
        // A third of 20 is 6.67, so a stripe border falls inside a pixel row. Two antialiased
        // edges meeting there would cover it by 0.67 and then 0.33 of the remaining 0.33, about
        // 0.78 in all or alpha 198, and the background would shine through as a thin line.
        for (const char *code : {"DE", "RU", "IR"}) {
            const QImage image = flag(QString::fromLatin1(code), size);
            for (int y = 0; y < size.height(); ++y)
                EXPECT_EQ(qAlpha(image.pixel(size.width() / 2, y)), 255) << code << " row " << y;
        }
        // The bottom stripe reaches the outline.
        EXPECT_TRUE(near(flag("DE", size).pixel(size.width() / 2, size.height() - 2), 0xFFFFCE00));
    }
    // The same check for upright stripes: 20 columns do not divide by three either. Row 7 is half
    // the height, clear of the rounded corners, so the first and last columns must be opaque as
    // well.
    const QImage france = flag("FR", {20, 14});
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(qAlpha(france.pixel(x, 7)), 255) << "column " << x;
    EXPECT_TRUE(near(france.pixel(18, 7), 0xFFEF4135));
}

TEST(CountryFlagPainter, StarsPointUp)
{
    // The tip is straight above the centre at 10 - 5 = 5. The lower points reach 5 * sin 54° =
    // 4.05 below it, so the box ends at 14.05. Turned upside down, the star would span 5.95 to 15
    // instead.
    const QRectF star = starPath({10, 10}, 5, 2).boundingRect();
    EXPECT_NEAR(star.top(), 5, 1e-9);
    EXPECT_GT(star.bottom(), 13.9);
    EXPECT_LT(star.bottom(), 14.1); // the lower points at 54 degrees below
    // The side points lie 18 degrees above the horizontal, which is pi / 10: 5 * cos 18° = 4.76,
    // so the left edge is at 5.24.
    EXPECT_NEAR(star.left(), 10 - 5 * std::cos(M_PI / 10), 1e-9);
}

// Whether any of the pixels around a grid point has some paint.
bool painted(const QImage &image, qreal x, qreal y) { return qAlpha(grid(image, x, y)) > 0; }

TEST(BirdPainter, EachStateDrawsItsOwnParts)
{
    const QRgb perch = 0xFF6B4226, leg = 0xFF5C4033, wingBlack = 0xFF1A1A1A, chest = 0xFFDC2626;
    struct Case {
        BirdVisualState state;
        // Which parts a state must show. A false flag is checked as strictly as a true one: the
        // part's pixels must then be clear or have another colour.
        bool glow, speedLines, sparkles, legsAndPerch, raisedWing;
    };
    const Case cases[] = {
        {BirdVisualState::mini, false, false, false, false, false},
        {BirdVisualState::idle, false, false, false, true, false},
        {BirdVisualState::connecting, false, false, true, true, true},
        {BirdVisualState::connected, true, true, false, true, true},
    };
    for (const Case &c : cases) {
        // Two phases half a cycle apart, so the probes must hold while tail and head move.
        for (const qreal phase : {0.1, 0.6}) {
            SCOPED_TRACE(birdVisualStateText(c.state).toStdString() + " at " + std::to_string(phase));
            const QImage image = bird(c.state, phase);
            // Glow: a faint red wash right of the legs, where nothing else lies.
            EXPECT_EQ(painted(image, 70, 70), c.glow);
            // More red than green gives the hue, and the alpha limit of 40 out of 255 keeps the
            // wash faint enough not to be taken for a solid part.
            if (c.glow) {
                EXPECT_GT(qRed(grid(image, 70, 70)), qGreen(grid(image, 70, 70)));
                EXPECT_LT(qAlpha(grid(image, 70, 70)), 40);
            }
            // Speed lines behind the tail.
            EXPECT_EQ(painted(image, 5, 50), c.speedLines);
            EXPECT_EQ(painted(image, 4, 62), c.speedLines);
            // Sparkles on a ring around the bird (the two on the left lie where
            // a speed line and the raised wing may be).
            int sparkles = 0;
            // The ring has six places 60 degrees apart with a radius of 42 grid units. Index 0 is
            // (92, 50), 1 is (71, 86.4), 2 is (29, 86.4) and 5 is (71, 13.6); indices 3 and 4 are
            // the two on the left.
            for (const int i : {0, 1, 2, 5})
                sparkles += painted(image, 50 + 42 * std::cos(i * M_PI / 3), 50 + 42 * std::sin(i * M_PI / 3));
            // While connecting, three of the four places are enough; in the other states a single
            // painted one fails the test.
            if (c.sparkles) {
                EXPECT_GE(sparkles, 3);
            } else {
                EXPECT_EQ(sparkles, 0);
            }
            // Perch, legs and the ground shadow; raised while connecting.
            const bool raised = c.state == BirdVisualState::connecting;
            // While connecting, the perch is probed 6 grid units higher, at 77 instead of 83. For
            // the mini bird the expected value is false, so the perch colour must be missing
            // there.
            EXPECT_EQ(near(grid(image, 30, raised ? 77 : 83), perch), c.legsAndPerch);
            EXPECT_EQ(near(grid(image, raised ? 42 : 41, raised ? 73 : 75), leg), c.legsAndPerch);
            EXPECT_EQ(painted(image, 34, 86), c.state != BirdVisualState::mini);
            // The perch has to move, not be drawn twice: its usual place is clear while it is
            // raised.
            if (raised) {
                EXPECT_FALSE(painted(image, 30, 83));
            }
            // The folded wing lies over the chest; a raised one leaves it bare.
            EXPECT_TRUE(near(grid(image, 43, 56), c.raisedWing ? chest : wingBlack));
            // Body and head are always there.
            EXPECT_TRUE(near(grid(image, 67, 48), 0xFFB91C1C));
            // The head goes up with the raised pose, so the pupil is looked for 4 grid units
            // higher while connecting.
            EXPECT_TRUE(near(grid(image, 68, raised ? 26 : 30), wingBlack)); // pupil
        }
    }
}

TEST(BirdPainter, PhaseMovesTailAndHeadInEveryState)
{
    for (const BirdVisualState state :
         {BirdVisualState::mini, BirdVisualState::idle, BirdVisualState::connecting, BirdVisualState::connected}) {
        EXPECT_NE(bird(state, 0.1), bird(state, 0.6)) << birdVisualStateText(state).toStdString();
        // The phase repeats after 1. Exact picture equality works here because 0.25 and 1.25 are
        // exact in binary; a pair like 0.1 and 1.1 could differ by a rounding error and shift an
        // edge pixel.
        EXPECT_EQ(bird(state, 0.25), bird(state, 1.25)) << birdVisualStateText(state).toStdString();
    }
    // The mini bird's body and wing stay still; only tail and head follow the phase.
    const QImage a = bird(BirdVisualState::mini, 0.25), b = bird(BirdVisualState::mini, 0.75);
    EXPECT_EQ(grid(a, 40, 56), grid(b, 40, 56));
    EXPECT_EQ(grid(a, 48, 66), grid(b, 48, 66));
}

TEST(BirdPainter, PoseAndPeriodFollowTheState)
{
    struct Case {
        BirdVisualState state;
        int periodMs;
        qreal offsetAtQuarter, scaleAtQuarter;
    };
    // y grows downwards, so a negative offset lifts the bird. The offset follows a sine over the
    // cycle: connecting is at 0, then -8 a quarter in and +8 at three quarters. The mini bird has
    // no bob, and idle is the one state here that also changes its scale.
    const Case cases[] = {
        {BirdVisualState::mini, 4000, 0, 1},
        {BirdVisualState::idle, 4000, -1, 1.02},
        {BirdVisualState::connecting, 800, -8, 1},
        {BirdVisualState::connected, 2000, -6, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(birdVisualStateText(c.state).toStdString());
        EXPECT_EQ(BirdPainter::periodMs(c.state), c.periodMs);
        // A cycle starts by rising: a quarter in, the bird is at its highest.
        EXPECT_NEAR(BirdPainter::pose(c.state, 0.25).offsetY, c.offsetAtQuarter, 1e-9);
        EXPECT_NEAR(BirdPainter::pose(c.state, 0.25).scale, c.scaleAtQuarter, 1e-9);
        EXPECT_NEAR(BirdPainter::pose(c.state, 0.75).offsetY, -c.offsetAtQuarter, 1e-9);
        EXPECT_NEAR(BirdPainter::pose(c.state, 0).offsetY, 0, 1e-9);
    }
    EXPECT_EQ(birdVisualStateText(BirdVisualState::connected), "BirdVisualState.connected");
    // The numeric values matter: the contact sheet below casts its row number 0 to 3 to a state,
    // so reordering the enum would mix up the rows.
    EXPECT_EQ(int(BirdVisualState::mini), 0);
    EXPECT_EQ(int(BirdVisualState::connected), 3);
}

TEST(BirdPainter, ContactSheetOfStatesAndPhases)
{
    // Rows: mini, idle, connecting, connected; columns: phases 0, 0.25, 0.5, 0.75
    // as the mascot draws them (bob included), on the hero card's red.
    const int cell = 160, side = 120;
    QImage sheet(4 * cell, 4 * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xB9, 0x1C, 0x1C));
    QPainter painter(&sheet);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            painter.save();
            // Centres the 120 px frame in its 160 px cell, 20 px in from each side. save() and
            // restore() around it keep the offsets of successive cells from adding up.
            painter.translate(col * cell + (cell - side) / 2.0, row * cell + (cell - side) / 2.0);
            // A faint outline of the frame shows how far the bob carries the bird towards or past
            // its bounds.
            painter.setPen(QColor(255, 255, 255, 40));
            painter.drawRect(QRectF(0, 0, side, side));
            paintBirdFrame(painter, BirdVisualState(row), col * 0.25, QSizeF(side, side));
            painter.restore();
        }
    }
    painter.end();
    saveArtifact(sheet, "bird_states_contact_sheet.png");

    // The sizes the screens use: 32 (title row), 68 (sign-in), 80 (connect control), 128 (hand-off).
    QImage sizes(360, 140, QImage::Format_ARGB32_Premultiplied);
    sizes.fill(QColor(0x09, 0x09, 0x0B));
    QPainter sizePainter(&sizes);
    // The x positions leave gaps between the birds: the last one starts at 220 and ends at 348 on
    // a sheet 360 wide. At 128 px it also leaves 6 px above and below.
    const struct {
        BirdVisualState state;
        int side;
        qreal x;
    } uses[] = {{BirdVisualState::mini, 32, 6},
                {BirdVisualState::idle, 68, 50},
                {BirdVisualState::connecting, 80, 130},
                {BirdVisualState::connected, 128, 220}};
    for (const auto &use : uses) {
        sizePainter.save();
        sizePainter.translate(use.x, (140 - use.side) / 2.0);
        paintBirdFrame(sizePainter, use.state, 0.3, QSizeF(use.side, use.side));
        sizePainter.restore();
    }
    sizePainter.end();
    saveArtifact(sizes, "bird_sizes.png");
}

TEST(ConnectButtonPainter, DiscAndRingColoursFollowTheState)
{
    struct Case {
        const char *name;
        // The three flags are given in the order connected, connecting, disconnecting, and more
        // than one may be set.
        ConnectionLookFlags flags;
        QRgb fill, ring;
        BirdVisualState mascot;
        int periodMs;
        bool pulsing;
        int rings;
    };
    // Disconnecting decides the colours and the mascot whatever else is set. The period goes by
    // connecting first: with both set it is 1400 ms, and 1050 ms applies when disconnecting
    // without it. The idle colours are translucent white, so they are stored premultiplied: alpha
    // 77 gives 77 in each channel. The opaque ones are the same in both forms.
    const Case cases[] = {
        {"idle",
         {},
         qPremultiply(qRgba(255, 255, 255, 77)),
         qPremultiply(qRgba(255, 255, 255, 128)),
         BirdVisualState::idle,
         2800,
         false,
         0},
        {"connecting", {false, true, false}, 0xFFF59E0B, 0xFFFFF3C4, BirdVisualState::connecting, 1400, true, 3},
        {"connected", {true, false, false}, 0xFF22C55E, 0xFFBBF7D0, BirdVisualState::connected, 2800, true, 4},
        {"disconnecting while connected",
         {true, false, true},
         0xFFEF4444,
         0xFFFECACA,
         BirdVisualState::connecting,
         1050,
         true,
         3},
        {"disconnecting while busy",
         {true, true, true},
         0xFFEF4444,
         0xFFFECACA,
         BirdVisualState::connecting,
         1400,
         true,
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectButtonLook look = connectButtonLook(c.flags);
        EXPECT_EQ(look.mascot, c.mascot);
        EXPECT_EQ(look.pulsePeriodMs, c.periodMs);
        EXPECT_EQ(look.pulsing, c.pulsing);
        EXPECT_EQ(connectPulseRings(c.flags, 0.3).size(), c.rings);
        // Painted: the fill in the middle, the ring in the outer 4 px, nothing outside.
        const QImage disc = render({200, 200}, [&](QPainter &p) {
                                // render() returns straight colours, so its result is turned back
                                // to premultiplied to match the form of the expected values.
                                ConnectButtonPainter::paintDisc(p, {100, 100}, c.flags);
                            }).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The disc has a radius of 80 px, so its ring covers 76 to 80. The probes at 60, 77, 78
        // and 82 px fall in the fill, twice in the ring, and just outside.
        EXPECT_TRUE(near(disc.pixel(100, 100), c.fill, 2));
        EXPECT_TRUE(near(disc.pixel(100 + 60, 100), c.fill, 2));
        EXPECT_TRUE(near(disc.pixel(100 + 77, 100), c.ring, 2));
        EXPECT_TRUE(near(disc.pixel(100, 100 - 78), c.ring, 2));
        EXPECT_EQ(qAlpha(disc.pixel(100 + 82, 100)), 0);
    }
    // Disabled, the disc shrinks to 0.97: the ring moves in by 2.4 px.
    const QImage small = render({200, 200}, [](QPainter &p) {
        ConnectButtonPainter::paintDisc(p, {100, 100}, {true, false, false}, 0.97);
    });
    // 80 * 0.97 = 77.6, so the pixel at 78 is now clear, and the one at 75 lies in the ring.
    EXPECT_EQ(qAlpha(small.pixel(100 + 78, 100)), 0);
    EXPECT_TRUE(near(small.pixel(100 + 75, 100), 0xFFBBF7D0, 2));
}

TEST(ConnectButtonPainter, PulseRingsGrowAndFade)
{
    struct Ring {
        qreal scale, opacity, width;
    };
    struct Case {
        const char *name;
        ConnectionLookFlags flags;
        std::vector<Ring> rings;
    };
    // With n rings, ring j stands at j / n of its way out. Connected, four rings spread from 1 to
    // 1.55 and fade from 0.28: ring 1 has scale 1 + 0.55 / 4 = 1.1375 and opacity 0.28 * 3 / 4 =
    // 0.21. The other two states have three rings going from 0.92 to 1.2, and disconnecting draws
    // them fainter and thicker.
    const Case cases[] = {
        {"connected", {true, false, false}, {{1, 0.28, 2}, {1.1375, 0.21, 2}, {1.275, 0.14, 2}, {1.4125, 0.07, 2}}},
        {"connecting",
         {false, true, false},
         {{0.92, 0.5, 2}, {0.92 + 0.28 / 3, 0.5 * 2 / 3, 2}, {0.92 + 0.56 / 3, 0.5 / 3, 2}}},
        {"disconnecting",
         {true, false, true},
         {{0.92, 0.38, 2.4}, {0.92 + 0.28 / 3, 0.38 * 2 / 3, 2.4}, {0.92 + 0.56 / 3, 0.38 / 3, 2.4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PulseRing> rings = connectPulseRings(c.flags, 0);
        // A hard assertion, because the loop below indexes the returned list and must not run past
        // its end.
        ASSERT_EQ(rings.size(), qsizetype(c.rings.size()));
        const QImage image = render({400, 400}, [&](QPainter &p) {
            ConnectButtonPainter::paintPulseRings(p, {200, 200}, c.flags, 0);
        });
        for (size_t j = 0; j < c.rings.size(); ++j) {
            EXPECT_NEAR(rings[j].scale, c.rings[j].scale, 1e-9) << j;
            EXPECT_NEAR(rings[j].opacity, c.rings[j].opacity, 1e-9) << j;
            EXPECT_NEAR(rings[j].strokeWidth, c.rings[j].width, 1e-9) << j;
            // White at the ring's opacity in the middle of its outline.
            const int x = 200 + int(c.rings[j].scale * (75 - c.rings[j].width / 2));
            EXPECT_NEAR(qAlpha(image.pixel(x, 200)), c.rings[j].opacity * 255, 8) << j;
            EXPECT_EQ(qRed(image.pixel(x, 200)), 255) << j;
        }
    }
    // The phase moves every ring out by the same step and wraps the outermost back in.
    const QList<PulseRing> later = connectPulseRings({true, false, false}, 0.8);
    // Ring 0 is at 0.8 of its way. Ring 1 would be at 0.8 + 0.25 = 1.05, which wraps to 0.05 and
    // starts again near the disc.
    EXPECT_NEAR(later[0].scale, 1 + 0.55 * 0.8, 1e-9);
    EXPECT_NEAR(later[1].scale, 1 + 0.55 * 0.05, 1e-9);
}

TEST(ConnectButtonPainter, GlowFadesOutsideTheDisc)
{
    const QColor green(0x22, 0xC5, 0x5E);
    // The canvas is sized from the painter's own reach, with about 2 px to spare on each side, so
    // the glow is not cut off by the test image.
    const qreal reach = ConnectButtonPainter::effectsRadius();
    const int side = int(2 * reach) + 4;
    const QPointF centre(side / 2.0, side / 2.0);
    const QImage glow = render({side, side}, [&](QPainter &p) { ConnectButtonPainter::paintGlow(p, centre, green); });
    const auto alphaAt = [&](qreal distance) {
        return qAlpha(glow.pixel(int(centre.x() + distance), int(centre.y())));
    };
    // About the 45 % colour's half strength at the spread rim, thinning outwards, gone at the reach.
    EXPECT_NEAR(alphaAt(84), 0.45 * 255 / 2, 10);
    EXPECT_GT(alphaAt(90), alphaAt(110));
    EXPECT_GT(alphaAt(110), alphaAt(140));
    // Practically nothing is left at the edge of the reach, so an item sized by effectsRadius()
    // shows no hard edge.
    EXPECT_LE(alphaAt(reach - 2), 2);
    EXPECT_GT(qGreen(glow.pixel(int(centre.x() + 100), int(centre.y()))),
              qRed(glow.pixel(int(centre.x() + 100), int(centre.y()))));
    const QImage half =
        render({side, side}, [&](QPainter &p) { ConnectButtonPainter::paintGlow(p, centre, green, 0.5); });
    // The last argument scales the strength: 0.5 halves the alpha, from about 57 to about 29.
    EXPECT_NEAR(qAlpha(half.pixel(int(centre.x() + 84), int(centre.y()))), alphaAt(84) / 2.0, 3);
}

TEST(ConnectButtonPainter, ContactSheetOfTheStates)
{
    // Glow, rings, disc and mascot as the control layers them, per state.
    const ConnectionLookFlags states[] = {{}, {false, true, false}, {true, false, false}, {true, false, true}};
    const int cell = 340;
    QImage sheet(4 * cell, cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x99, 0x1B, 0x1B));
    QPainter p(&sheet);
    for (int i = 0; i < 4; ++i) {
        const QPointF centre(cell * i + cell / 2.0, cell / 2.0);
        const ConnectButtonLook look = connectButtonLook(states[i]);
        // The order of the calls is the stacking order: the disc covers the inner part of the glow
        // and rings, and the bird goes on top. Idle does not pulse, so it gets no glow, and its
        // list of rings is empty.
        if (look.pulsing)
            ConnectButtonPainter::paintGlow(p, centre, look.fill);
        ConnectButtonPainter::paintPulseRings(p, centre, states[i], 0.3);
        ConnectButtonPainter::paintDisc(p, centre, states[i], states[i].connecting ? 0.97 : 1);
        p.save();
        // Moves the origin by half of 80 px so the bird is centred on the disc.
        p.translate(centre - QPointF(40, 40));
        paintBirdFrame(p, look.mascot, 0.3, {80, 80});
        p.restore();
    }
    p.end();
    saveArtifact(sheet, "connect_button_states.png");
}

TEST(HeroBackgroundPainter, GradientPerStateUnderTheHighlight)
{
    struct Case {
        const char *name;
        ConnectionLookFlags flags;
        QRgb middle, end;
    };
    // The disconnecting case sets all three flags, which shows that it wins over the other two
    // here as well.
    const Case cases[] = {
        {"not connected", {}, 0xFFB91C1C, 0xFF991B1B},
        {"connecting", {false, true, false}, 0xFFEA580C, 0xFFB91C1C},
        {"connected", {true, false, false}, 0xFF16A34A, 0xFF0F766E},
        {"disconnecting", {true, true, true}, 0xFFDC2626, 0xFF7F1D1D},
    };
    // The fixed pixels below belong to this size: (265, 350) is the centre, (159, 210) is 30 %
    // across and down, and (398, 29) lies 300 px from that point at a right angle to the diagonal.
    // Changing the size means working them out again.
    const QSize card(530, 700);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = render(card, [&](QPainter &p) { HeroBackgroundPainter::paint(p, card, c.flags); });
        // The far corner lies beyond the highlight's reach.
        EXPECT_TRUE(near(image.pixel(529, 699), c.end, 3));
        // Halfway along the diagonal: the middle colour under about 10.7 % white.
        const auto lit = [](int channel) { return int(channel + (255 - channel) * 0.107); };
        // For the first case's red, 185 becomes 185 + 70 * 0.107 = 192 and its green, 28, becomes
        // 52.
        EXPECT_TRUE(
            near(image.pixel(265, 350), qRgb(lit(qRed(c.middle)), lit(qGreen(c.middle)), lit(qBlue(c.middle))), 4));
        // The highlight is brightest at 30 % across and down: a point on the same
        // gradient band 300 px away gets about half of it.
        EXPECT_GT(qGray(image.pixel(159, 210)), qGray(image.pixel(398, 29)) + 6);
    }
    const QImage rounded = render(card, [&](QPainter &p) { HeroBackgroundPainter::paint(p, card, {}, 28); });
    // With a radius of 28 the corner's arc is centred on (28, 28). Pixel (1, 1) is about 37 px
    // from there and stays clear; (14, 14) is about 19 px away and is covered.
    EXPECT_EQ(qAlpha(rounded.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(14, 14)), 255);
    // Without a radius argument the corners are square and painted right up to the edge.
    EXPECT_EQ(qAlpha(render(card, [&](QPainter &p) { HeroBackgroundPainter::paint(p, card, {}); }).pixel(0, 0)), 255);
}

TEST(BirdMascot, StateChangeKeepsThePhase)
{
    BirdMascot mascot;
    EXPECT_EQ(mascot.visualState(), BirdVisualState::idle);
    mascot.advance(1.0); // a quarter of 4 s
    EXPECT_NEAR(mascot.phase(), 0.25, 1e-9);
    // A new state changes how fast the phase runs, not where it is, so the bob carries on from the
    // same point of its cycle.
    mascot.setVisualState(BirdVisualState::connecting);
    EXPECT_NEAR(mascot.phase(), 0.25, 1e-9);
    EXPECT_EQ(mascot.periodMs(), 800);
    mascot.advance(0.2); // a quarter of 800 ms
    EXPECT_NEAR(mascot.phase(), 0.5, 1e-9);
    mascot.setVisualState(BirdVisualState::connected);
    // 0.5 + 1.5 / 2 = 1.25, and the whole turn is dropped. setPhase() wraps in the same way.
    mascot.advance(1.5); // three quarters of 2 s: wraps past 1
    EXPECT_NEAR(mascot.phase(), 0.25, 1e-9);
    mascot.setPhase(1.75);
    EXPECT_NEAR(mascot.phase(), 0.75, 1e-9);
    // Made outside QML it has no frame source: nothing ticks.
    EXPECT_FALSE(mascot.ticking());
}

TEST(HomeParticleField, ParticlesArePlacedByTheirIndex)
{
    // The layout depends on nothing but index and size, so it can be checked against fixed
    // numbers, and a second call gives the same particles.
    const QList<FloatingParticle> particles = homeParticles(12, {100, 200});
    ASSERT_EQ(particles.size(), 12);
    struct Case {
        int j;
        qreal left, top, size;
        int durationMs, delayMs;
    };
    // The values go up or down by a fixed step per index and wrap inside their range. Durations
    // step by 1370 ms: 4370, then 5740, and index 5 would reach 3000 + 6 * 1370 = 11220, which
    // wraps to 5220. Delays step by 1096 ms: index 5 would have 6576 and wraps to 2576.
    const Case cases[] = {
        {0, 14.051, 161.658, 4.603, 4370, 1096},
        {1, 23.102, 143.316, 4.206, 5740, 2192},
        {5, 59.306, 69.948, 2.618, 5220, 2576},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.j);
        EXPECT_NEAR(particles[c.j].left, c.left, 1e-3);
        EXPECT_NEAR(particles[c.j].top, c.top, 1e-3);
        EXPECT_NEAR(particles[c.j].size, c.size, 1e-3);
        EXPECT_EQ(particles[c.j].durationMs, c.durationMs);
        EXPECT_EQ(particles[c.j].delayMs, c.delayMs);
    }
    // All particles keep a margin of 5 % of the width at the sides and 10 % of the height at top
    // and bottom.
    for (const FloatingParticle &p : particles) {
        EXPECT_GE(p.left, 5);
        EXPECT_LT(p.left, 95);
        EXPECT_GE(p.top, 20);
        EXPECT_LT(p.top, 180);
    }
    EXPECT_TRUE(homeParticles(0, {100, 100}).isEmpty());
}

TEST(HomeParticleField, ParticlesBreatheForwardAndBackAfterTheirDelay)
{
    const FloatingParticle p = homeParticles(1, {100, 100})[0]; // 4370 ms after 1096 ms
    struct Case {
        qreal elapsedMs, value;
    };
    // The value is 0 during the delay, then climbs evenly to 1 in one duration and falls back in
    // the next, so a full breath lasts 8740 ms. The last case is a quarter into the second breath
    // and shows that it repeats.
    const Case cases[] = {{0, 0},
                          {1096, 0},
                          {1096 + 2185, 0.5},
                          {1096 + 4370, 1},
                          {1096 + 6555, 0.5},
                          {1096 + 8740, 0},
                          {1096 + 8740 + 1092.5, 0.25}};
    for (const Case &c : cases)
        EXPECT_NEAR(floatingParticleValue(p, c.elapsedMs), c.value, 1e-9) << c.elapsedMs;

    // The look swings like a sine around scale 1 and opacity 0.125: up to 1.2 and 0.2 at a
    // quarter, down to 0.8 and 0.05 at three quarters. A waiting particle, at value 0, is
    // therefore shown at the middle of the swing, not hidden.
    EXPECT_NEAR(floatingParticleLook(0).scale, 1.0, 1e-9);
    EXPECT_NEAR(floatingParticleLook(0).opacity, 0.125, 1e-9);
    EXPECT_NEAR(floatingParticleLook(0.25).scale, 1.2, 1e-9);
    EXPECT_NEAR(floatingParticleLook(0.25).opacity, 0.2, 1e-9);
    EXPECT_NEAR(floatingParticleLook(0.75).scale, 0.8, 1e-9);
    EXPECT_NEAR(floatingParticleLook(0.75).opacity, 0.05, 1e-9);
}

TEST(HomeParticleField, DotsFollowTheLayoutAndTheClock)
{
    HomeParticleField field;
    field.setSize({300, 400});
    const QList<FloatingParticle> layout = homeParticles(12, {300, 400});
    // The field has 12 dots without setCount() being called. The assertion stops the test before
    // the loop indexes them.
    ASSERT_EQ(field.dots().size(), 12);
    for (qsizetype j = 0; j < layout.size(); ++j) {
        EXPECT_EQ(field.dots()[j]->position(), QPointF(layout[j].left, layout[j].top));
        EXPECT_EQ(field.dots()[j]->width(), layout[j].size);
        EXPECT_NEAR(field.dots()[j]->opacity(), 0.125, 1e-6); // before its delay
    }
    // This is 2188.5 ms. Particle 0 has had a quarter of its 4370 ms, while particle 1 has 3.5 ms
    // of its delay left and must still look unchanged.
    field.setElapsedMs(1096 + 1092.5); // the first particle a quarter into its cycle
    EXPECT_NEAR(field.dots()[0]->opacity(), 0.2, 1e-6);
    EXPECT_NEAR(field.dots()[0]->scale(), 1.2, 1e-6);
    EXPECT_NEAR(field.dots()[1]->opacity(), 0.125, 1e-6); // still waiting (2192 ms)

    field.setCount(3);
    EXPECT_EQ(field.dots().size(), 3);
    // A resize places the dots anew but leaves the clock alone, so the first dot keeps the opacity
    // of 0.2 it had before. Asking homeParticles() for one particle is enough here, since the
    // position of index 0 does not depend on the count.
    field.setSize({100, 100});
    EXPECT_EQ(field.dots()[0]->position(),
              QPointF(homeParticles(1, {100, 100})[0].left, homeParticles(1, {100, 100})[0].top));
    EXPECT_NEAR(field.dots()[0]->opacity(), 0.2, 1e-6);
}

TEST(FormatGigabytes, WritesGibibytesWithTheirDecimals)
{
    // A 64-bit constant keeps the products below in 64 bits; 150 * gib would not fit in 32.
    const std::int64_t gib = 1073741824;
    struct Case {
        std::int64_t bytes;
        const char *text;
    };
    // Amounts below 1 GiB get two decimals, and from 1 to below 10 one decimal, even for whole
    // numbers. From 10 on, whole amounts drop it: "12" but "12.5". The choice is made before
    // rounding: 9.995 is below 10 and becomes "10.0", not "10", and 99.99 becomes "100.0". Zero
    // and negative amounts give a plain "0", while a single byte still shows as "0.00".
    const Case cases[] = {
        {150 * gib, "150"},
        {100 * gib, "100"},
        {12 * gib, "12"},
        {10 * gib, "10"},
        {15 * gib, "15"},
        {gib * 31 / 2, "15.5"},
        {gib * 25 / 2, "12.5"},
        {2 * gib, "2.0"},
        {gib, "1.0"},
        {gib + 1, "1.0"},
        {gib / 4, "0.25"},
        {0, "0"},
        {-5, "0"},
        {1, "0.00"},
        {gib * 9999 / 100, "100.0"},
        {gib * 1999 / 200, "10.0"},
        {std::int64_t(1) << 60, "1073741824"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatGigabytes(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

} // namespace
} // namespace tavin

namespace tavin {

// The sweep's band: 35 % of the element's width over its full height, at
// W * (2a - 1), brightest in its middle, nothing outside the rounded shape.
TEST(SweepBandPainter, TheBandSpansTheHeightAndTravelsWithThePhase)
{
    // The 400 passed below is the travel distance and is separate from the element's width of 200:
    // the band is 0.35 * 200 = 70 wide, and at phase 0.75 it starts at 400 * 0.5 = 200, just past
    // the right edge.
    const QSizeF size(200, 52);
    EXPECT_EQ(SweepBandPainter::band(size, 400, 0.5), QRectF(0, 0, 70, 52));
    EXPECT_EQ(SweepBandPainter::band(size, 400, 0.0), QRectF(-400, 0, 70, 52));
    EXPECT_EQ(SweepBandPainter::band(size, 400, 0.75), QRectF(200, 0, 70, 52));

    // Centred on x = 100: phase a with 400 (2a - 1) = 65.
    QImage image(200, 52, QImage::Format_ARGB32_Premultiplied);
    // On opaque black the grey value of a pixel comes from the band alone.
    image.fill(Qt::black);
    QPainter painter(&image);
    // The phase works out to 0.58125 and puts the band from 65 to 135.
    SweepBandPainter::paint(painter, size, 14, 400, (65.0 / 400 + 1) / 2, 0.5);
    painter.end();
    for (const int y : {2, 26, 49})
        EXPECT_GT(qGray(image.pixel(100, y)), 100) << y;
    // Column 66 is just inside the band's left edge, where it has hardly begun to brighten;
    // columns 20 and 180 are outside it and stay black.
    EXPECT_LT(qGray(image.pixel(66, 26)), qGray(image.pixel(100, 26)));
    EXPECT_EQ(qGray(image.pixel(20, 26)), 0);
    EXPECT_EQ(qGray(image.pixel(180, 26)), 0);
    // Off the element: nothing.
    QImage away(200, 52, QImage::Format_ARGB32_Premultiplied);
    away.fill(Qt::black);
    QPainter awayPainter(&away);
    // At phase 0 the band lies from -400 to -330, left of the element.
    SweepBandPainter::paint(awayPainter, size, 14, 400, 0.0, 0.5);
    awayPainter.end();
    EXPECT_EQ(qGray(away.pixel(100, 26)), 0);
}

} // namespace tavin
