#pragma once

// How the keyboard walks the rows of a list. A ListView (or GridView) makes
// only the rows in sight and keeps them in the order it made them, pooled rows
// reused anywhere, so the window's focus chain meets them out of order and
// never meets the rows not made yet. Its parts are walked by their place
// instead: the header, the rows by model index, the footer; the next row is
// made and scrolled into view when the focus goes there. Past its last part
// Tab goes on to the control after the list, Shift+Tab before its first part
// to the control before it. A row with several controls is walked through
// them first; a row with none is passed over.
//
// Where the rows are a choice (`ListWalk.choice: true` on the ListView, or on
// the item whose children are the rows, as a Repeater lays them in a column),
// Up and Down move to the row before or after, Home and End to the first and
// last; the focus stays at either end.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

namespace tavin {

// Bounds a walk along the window's focus chain, which wraps round.
constexpr int focusChainLimit = 100000;

// Whether `item` is a Tab stop of the scope being walked.
using TabStopTest = std::function<bool(const QQuickItem *)>;

// The next (or previous) Tab stop from `start` when a list decides it: `start`
// lies in a list's part, or the focus chain's next stop from `start` lies in a
// list `start` is not in (the list is entered at its first or last part). No
// value when no list is involved; null when the walk finds no stop.
std::optional<QQuickItem *> nextListStop(QQuickItem *start, bool forward, const TabStopTest &isStop);

// Whether `item` lies in a row a list let go of as it scrolled away (pooled
// for reuse, or being deleted): shown again, it is another row.
bool inRowLetGo(QQuickItem *item);

class ListWalk : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ListWalk is an attached property")
    // Named in full: the type description would not resolve it otherwise.
    QML_ATTACHED(tavin::ListWalk)
    // The rows are a choice: Up, Down, Home and End move between them.
    Q_PROPERTY(bool choice READ choice WRITE setChoice NOTIFY choiceChanged)

public:
    explicit ListWalk(QObject *parent = nullptr);

    static ListWalk *qmlAttachedProperties(QObject *object);

    bool choice() const { return m_choice; }
    void setChoice(bool choice);

signals:
    void choiceChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> m_item;
    bool m_choice = false;
};

} // namespace tavin
