#pragma once

// Google's four-colour "G" of the sign-in screen on its 18-unit grid (the
// line glyphs are Tavin.Ui's SymbolIcon). Painted with QPainter, so it looks
// the same on OpenGL and on the software scene graph; the free function draws
// on any QPainter, so tests check it on a QImage.

#include <QColor>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// The largest centred square of `space`, as an 18 x 18 grid: blue, green,
// yellow, red, filled without strokes; disabled: all grey 0xFF98A2B3 at 55 %.
void paintGoogleMark(QPainter &painter, const QRectF &space, bool disabled);

class GoogleMarkPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY disabledChanged)

public:
    explicit GoogleMarkPainter(QQuickItem *parent = nullptr);
    bool disabled() const { return m_disabled; }
    // Repaints only when the flag changes.
    void setDisabled(bool disabled);
    void paint(QPainter *painter) override;

signals:
    void disabledChanged();

private:
    bool m_disabled = false;
};

} // namespace tavin
