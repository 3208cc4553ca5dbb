// Every font symbol of the routing screens renders from the installed DejaVu
// Sans: none is the empty box of a character no font has, and the QML writes
// no symbol outside the tested set.
#include "home/routing/routing_model.h"

#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tavin {
namespace {

// Draws the text in white, centred on a transparent 64x64 image. Font, pixel size and canvas are
// fixed, so two results can be compared pixel by pixel and a difference comes from the text alone.
QImage rendered(const QString &text)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Counts the pixels whose alpha is above 100 of 255, so the faint edges left by antialiasing do
// not count as ink. Each comparison adds 0 or 1.
int litPixels(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qAlpha(image.pixel(x, y)) > 100;
    return lit;
}

TEST(RoutingGlyphs, EachRendersFromTheInstalledFontAndNoneIsAnEmptyBox)
{
    const QFont font(QStringLiteral("DejaVu Sans"));
    // QFont holds only the requested family; QFontInfo tells which font was matched. Without this
    // check a substituted font would be tested in silence.
    ASSERT_TRUE(QFontInfo(font).family().contains(QStringLiteral("DejaVu")))
        << "scripts/setup installs fonts-dejavu-core";
    // U+0378 is unassigned: what a character without a glyph looks like.
    const QImage emptyBox = rendered(QString(QChar(0x0378)));
    const QFontMetrics metrics(font);
    const QStringList glyphs = routingGlyphs();
    // A lower bound, since the loop below would pass on an empty list.
    ASSERT_GE(glyphs.size(), 25);
    for (const QString &glyph : glyphs) {
        // Joins a surrogate pair into one code point; an empty string gives 0.
        const uint code = glyph.toUcs4().value(0);
        // Asked of the font itself, because drawing may borrow a missing character from another
        // installed font and still look right.
        EXPECT_TRUE(metrics.inFontUcs4(code)) << "U+" << QString::number(code, 16).toUpper().toStdString();
        const QImage image = rendered(glyph);
        EXPECT_NE(image, emptyBox) << glyph.toStdString();
        // A blank differs from the empty box too, so some ink is required as well.
        EXPECT_GT(litPixels(image), 12) << glyph.toStdString();
    }
}

TEST(RoutingGlyphs, TheQmlShowsOnlyTestedSymbols)
{
    const QStringList glyphs = routingGlyphs();
    static const QRegularExpression line(QStringLiteral("\\b(?:glyph|character)\\s*:([^\\n]*)"));
    // One or two UTF-16 units, so a symbol stored as a surrogate pair still counts as one, while
    // longer strings such as "close" are passed over. A line with a condition and two quoted
    // symbols yields both.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]{1,2})\""));
    int files = 0;
    QDirIterator it(QStringLiteral(":/qt/qml/Tavin/Home"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = line.globalMatch(text); m.hasNext();) {
            for (auto q = quoted.globalMatch(m.next().captured(1)); q.hasNext();) {
                const QString symbol = q.next().captured(1);
                EXPECT_TRUE(glyphs.contains(symbol)) << it.fileName().toStdString() << ": " << symbol.toStdString();
            }
        }
    }
    // Iterating a missing directory finds nothing and raises no error, so the count proves that
    // the QML was read.
    EXPECT_GT(files, 10);
}

} // namespace
} // namespace tavin
