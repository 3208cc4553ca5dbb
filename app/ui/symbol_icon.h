#pragma once

// Line icons drawn with QPainter (no icon font, no shader): the same picture
// on OpenGL and on the software scene graph. paintSymbol draws on any
// QPainter, so tests check it on a QImage; SymbolIcon is the QML item.

#include <QColor>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// Names: arrow_back, close, language, login, autorenew, shield, devices,
// support, bug, send, warning, info, check, expand_more, system_update, tune,
// person, power_off, telegram, apple (filled), mail, password, key, timer.
// Unknown names draw nothing and return false. Arrows point the reading way
// when `mirrored` (right to left).
// `phase` (degrees) turns the progress arc.
bool paintSymbol(QPainter &painter, const QString &name, const QRectF &box, const QColor &color, bool mirrored = false,
                 qreal phase = 0);

class SymbolIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
    // Bind to LayoutMirroring.enabled: arrows then point the reading way.
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY changed)
    // The progress arc's turn in degrees (drawn afresh: a turned texture looks ragged).
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY changed)

public:
    explicit SymbolIcon(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    qreal phase() const { return m_phase; }
    void setPhase(qreal phase);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QString m_name;
    QColor m_color = Qt::white;
    qreal m_size = 24;
    bool m_mirrored = false;
    qreal m_phase = 0;
};

} // namespace tavin
