#pragma once

// The painted marks of the sign-in screen: Google's four-colour "G" on its
// 18-unit grid, and the line glyphs of the sign-in methods and providers
// (Telegram, Apple, e-mail, password, key, timer). Painted with QPainter, so
// they look the same on OpenGL and on the software scene graph; the free
// functions draw on any QPainter, so tests check them on a QImage.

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

// Names: telegram, apple (filled), mail, password, key, timer (lines).
// Unknown names draw nothing and return false.
bool paintSignInGlyph(QPainter &painter, const QString &name, const QRectF &box, const QColor &color);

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

class SignInGlyph : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit SignInGlyph(QQuickItem *parent = nullptr);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QString m_name;
    QColor m_color = Qt::white;
};

} // namespace tavin
