/*
 * Chooses a drawing by normalised country code and paints it inside a rounded clip, then adds a
 * thin outline on top. Flags are built from overlapping opaque layers, so the order of the calls
 * within each one decides what stays visible. Sizes are fractions of the given box, which lets one
 * routine serve any item size. The CountryFlag item holds the code as it was set, asks for a
 * repaint when the normalised form changes and passes its own size to the painter.
 */
#include "ui/country_flag.h"

#include <QFont>
#include <QFontMetricsF>
#include <QtMath>

#include <cmath>

namespace tavin {

namespace {

// fromRgba keeps the alpha byte, whereas the QColor constructor taking a QRgb ignores it.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

const QColor kUnionRed = argb(0xFFC8102E);

} // namespace

QString CountryFlagPainter::normalizedCode(const QString &code) { return code.trimmed().toUpper(); }

QString CountryFlagPainter::badgeText(const QString &key) { return key.isEmpty() ? QStringLiteral("--") : key.left(2); }

void CountryFlagPainter::paint(QPainter &painter, const QString &code, const QSizeF &size)
{
    const QString k = normalizedCode(code);
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal radius = 0.18 * h;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, w, h), radius, radius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The flag routines fill the whole box or even run past it; this clip is what gives them
    // rounded corners.
    painter.setClipPath(outline);
    painter.setPen(Qt::NoPen);
    if (k == QLatin1String("DE"))
        paintStripes(painter, {argb(0xFF111111), argb(0xFFDD0000), argb(0xFFFFCE00)}, size);
    else if (k == QLatin1String("RU"))
        paintStripes(painter, {argb(0xFFFFFFFF), argb(0xFF0039A6), argb(0xFFD52B1E)}, size);
    else if (k == QLatin1String("GB") || k == QLatin1String("UK"))
        paintUnionJack(painter, size);
    else if (k == QLatin1String("FR"))
        paintFrance(painter, size);
    else if (k == QLatin1String("IR"))
        paintStripes(painter, {argb(0xFF239F40), argb(0xFFFFFFFF), argb(0xFFDA0000)}, size);
    else if (k == QLatin1String("CN"))
        paintChina(painter, size);
    else
        paintBadge(painter, k, size);
    painter.restore();

    // The first restore has dropped the clip, so the outline is drawn unclipped over the flag's
    // edge.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, qRound(0.2 * 255)), 1));
    // Insetting by half the pen width keeps the 1 px line within the box, and the smaller radius
    // keeps its curve parallel to the clip. For 28 x 20 the radii are 3.6 and 3.1.
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius - 0.5, radius - 0.5);
    painter.restore();
}

void CountryFlagPainter::paintStripes(QPainter &painter, const QList<QColor> &colors, const QSizeF &size)
{
    const qsizetype n = colors.size();
    if (n == 0)
        return;
    // Each stripe runs on to the bottom and the next one covers the rest:
    // two anti-aliased edges meeting on a fractional row would leave a
    // see-through seam between them.
    const qreal e = size.height() / n;
    // With three colours and a height of 20, the stripes start at 0, 6.67 and 13.33 and are 20,
    // 13.33 and 6.67 high. The overlap works only with opaque colours drawn in list order.
    for (qsizetype j = 0; j < n; ++j)
        painter.fillRect(QRectF(0, j * e, size.width(), size.height() - j * e), colors[j]);
}

void CountryFlagPainter::paintFrance(QPainter &painter, const QSizeF &size)
{
    const QColor colors[] = {argb(0xFF0055A4), argb(0xFFFFFFFF), argb(0xFFEF4135)};
    // As with the horizontal stripes: each runs on to the right edge.
    const qreal e = size.width() / 3;
    for (int j = 0; j < 3; ++j)
        painter.fillRect(QRectF(j * e, 0, size.width() - j * e, size.height()), colors[j]);
}

void CountryFlagPainter::paintUnionJack(QPainter &painter, const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.fillRect(QRectF(0, 0, w, h), argb(0xFF012169));
    // Wide white first, then narrower red, leaves a white border along each diagonal. The upright
    // cross must follow, because it covers the diagonals where they meet.
    paintDiagonals(painter, Qt::white, 0.24 * h, size);
    paintDiagonals(painter, kUnionRed, 0.1 * h, size);
    // Both bars take their thickness from the height, so they are equally thick on a wide flag. At
    // height 20 the white is 6.4 and the red 3.6, which leaves 1.4 of white on either side.
    const auto cross = [&](const QColor &color, qreal thickness) {
        painter.fillRect(QRectF(0, (h - thickness) / 2, w, thickness), color);
        painter.fillRect(QRectF((w - thickness) / 2, 0, thickness, h), color);
    };
    cross(Qt::white, 0.32 * h);
    cross(kUnionRed, 0.18 * h);
}

void CountryFlagPainter::paintDiagonals(QPainter &painter, const QColor &color, qreal strokeWidth, const QSizeF &size)
{
    painter.save();
    // Square caps extend the lines by half their width past the corners, so no blue gap stays
    // there; the clip set in paint() cuts off the excess.
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(QPointF(0, 0), QPointF(size.width(), size.height()));
    painter.drawLine(QPointF(size.width(), 0), QPointF(0, size.height()));
    painter.restore();
}

QPainterPath cornerPath(const QPointF &centre, int corners, qreal radius, qreal oddRadius)
{
    QPainterPath path;
    for (int i = 0; i < corners; ++i) {
        // Subtracting a quarter turn puts corner 0 at the top, and since y grows downwards the
        // corners then run clockwise. With ten corners the step is 36 degrees.
        const qreal angle = i * 2 * M_PI / corners - M_PI / 2;
        // Distances alternate by index, so `corners` must be even when the two differ; otherwise
        // the last and first corners, which are neighbours, would both use `radius`.
        const qreal distance = i % 2 == 0 ? radius : oddRadius;
        const QPointF point = centre + QPointF(std::cos(angle) * distance, std::sin(angle) * distance);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QPainterPath starPath(const QPointF &centre, qreal outerRadius, qreal innerRadius)
{
    // Five tips alternate with five notches, hence ten corners.
    return cornerPath(centre, 10, outerRadius, innerRadius);
}

void CountryFlagPainter::paintChina(QPainter &painter, const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.fillRect(QRectF(0, 0, w, h), argb(0xFFDE2910));
    // The shorter side sets the star size, so the stars keep their shape in any box. At 28 x 20, r
    // is 3.6 and a small star's outer radius is about 1.51.
    const qreal r = 0.18 * qMin(w, h);
    const QColor star = argb(0xFFFFDE00);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(star);
    painter.drawPath(starPath(QPointF(0.26 * w, 0.32 * h), r, 0.42 * r));
    const QPointF small[] = {{0.44 * w, 0.18 * h}, {0.52 * w, 0.32 * h}, {0.52 * w, 0.48 * h}, {0.44 * w, 0.62 * h}};
    // The small stars keep the big one's 0.42 ratio of inner to outer radius and also point
    // straight up.
    for (const QPointF &centre : small)
        painter.drawPath(starPath(centre, 0.42 * r, 0.42 * 0.42 * r));
    painter.restore();
}

void CountryFlagPainter::paintBadge(QPainter &painter, const QString &key, const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.fillRect(QRectF(0, 0, w, h), argb(0xFFE5E7EB));
    const QString text = badgeText(key);
    QFont font = painter.font();
    // setPixelSize needs a value above zero, so a very flat box still gets size 1. A height of 20
    // gives 9.
    font.setPixelSize(qMax(1, qRound(0.46 * h)));
    font.setWeight(QFont::ExtraBold);
    const QFontMetricsF metrics(font);
    // Capped at the flag's width, so the centred box never starts left of the flag.
    const qreal textWidth = qMin(w, metrics.horizontalAdvance(text));
    const qreal textHeight = metrics.height();
    painter.save();
    painter.setFont(font);
    painter.setPen(argb(0xFF374151));
    // Fixes the text direction, so a right-to-left interface does not affect the badge.
    painter.setLayoutDirection(Qt::LeftToRight);
    const QRectF box((w - textWidth) / 2, (h - textHeight) / 2, textWidth, textHeight);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

CountryFlag::CountryFlag(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(28, 20);
    setAntialiasing(true);
}

void CountryFlag::setCode(const QString &code)
{
    if (m_code == code)
        return;
    // Going from "de" to " DE " gives the same picture, so the repaint is skipped. The property
    // value still differs, so it is stored and codeChanged is emitted for bindings.
    const bool looksTheSame = CountryFlagPainter::normalizedCode(m_code) == CountryFlagPainter::normalizedCode(code);
    m_code = code;
    if (!looksTheSame)
        update();
    emit codeChanged();
}

void CountryFlag::paint(QPainter *painter) { CountryFlagPainter::paint(*painter, m_code, size()); }

} // namespace tavin
