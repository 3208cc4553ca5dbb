#pragma once

// Small flags drawn by code, without image assets: six known flags and a grey
// letter badge for every other code. CountryFlagPainter's functions are pure
// and paint on any QPainter; CountryFlag is the QML item.
//
// QML: CountryFlag { code: "de"; width: 28; height: 20 }

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

struct CountryFlagPainter {
    // The flag of `code` (trimmed, any case) over (0, 0, size), clipped to a
    // rounded box (radius 0.18 x height) with a faint outline.
    static void paint(QPainter &painter, const QString &code, const QSizeF &size);

    // What paint() draws for a code: the trimmed upper-case form.
    static QString normalizedCode(const QString &code);
    // The badge's letters: "--" for an empty key, else its first two characters.
    static QString badgeText(const QString &key);

    // Horizontal stripes top to bottom, the last one down to the bottom edge,
    // with no see-through row between two of them.
    static void paintStripes(QPainter &painter, const QList<QColor> &colors, const QSizeF &size);
    static void paintFrance(QPainter &painter, const QSizeF &size);
    static void paintUnionJack(QPainter &painter, const QSizeF &size);
    static void paintDiagonals(QPainter &painter, const QColor &color, qreal strokeWidth, const QSizeF &size);
    static void paintChina(QPainter &painter, const QSizeF &size);
    static void paintBadge(QPainter &painter, const QString &key, const QSizeF &size);
};

// A closed outline of `corners` points evenly around `centre`, the first
// straight above it; even corners lie at `radius`, odd ones at `oddRadius`
// (the same for a regular polygon, nearer for a star).
QPainterPath cornerPath(const QPointF &centre, int corners, qreal radius, qreal oddRadius);
// A five-pointed star pointing straight up.
QPainterPath starPath(const QPointF &centre, qreal outerRadius, qreal innerRadius);

class CountryFlag : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)

public:
    explicit CountryFlag(QQuickItem *parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString &code);
    void paint(QPainter *painter) override;

signals:
    void codeChanged();

private:
    QString m_code;
};

} // namespace tavin
