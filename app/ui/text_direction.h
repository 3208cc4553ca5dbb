#pragma once

// Arabic labels read right to left whatever their first letter. Qt lays out a
// paragraph in the direction of its first strong letter, so in the Arabic
// interface "Tavin 5G: لا تتضمن باقة بيانات مدمجة" would run left to right; a
// label that follows this gets a right-to-left mark before such a text (one
// that holds Arabic letters but starts with Latin ones). Texts with no Arabic
// letter (a name, an address) and every text in the other languages stay as
// they are. The labels of the control set follow it (PlainLabel and the
// controls' own texts).

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// `text` as a right-to-left interface shows it: with U+200F before it when
// it holds Arabic letters after a first strong letter of a left-to-right script.
QString rightToLeftParagraph(const QString &text);

// Sets the mark on its label whenever the label's text changes. A write from
// C++ leaves the label's QML binding in place, so the next value of the
// binding comes through (and is marked in turn).
class ParagraphMark : public QObject {
    Q_OBJECT

public:
    explicit ParagraphMark(QQuickItem *label) : QObject(label), m_label(label) {}

public slots:
    void apply();

private:
    QQuickItem *m_label;
};

// QML: TextDirection.follow(label), once (Component.onCompleted).
class TextDirection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // From now on the text of `label` (its `text` property) gets the mark
    // while the interface is right to left; its binding stays.
    Q_INVOKABLE void follow(QQuickItem *label) const;
};

} // namespace tavin
