#pragma once

// The keyboard focus of the host's window, once for every route. The topmost
// route (its frame, a FocusScope) is the focus scope: an opened route takes the
// focus, Tab and Shift+Tab cycle among its controls only (multi-line fields
// included: they never take a Tab), a key meant for something it covers moves
// the focus into it instead of reaching its target, and closing a route gives
// the focus back to the control that opened it, or, when that is hidden or
// gone, to the first control of the route it covered. The focus never falls to
// the window root: when the focused control turns disabled (a button busy) or
// disappears, the focus stays in its route, the next Tab continues from where
// the control was, and a control that is enabled again while the focus still
// waits there gets it back. Whatever takes the focus from the keyboard is
// scrolled into view in every Flickable around it, clear of a snack bar that
// lies over the viewport's end. With no route open the whole window is the
// scope, outside the route layer.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <vector>

namespace tavin {

class RouteFocus : public QObject {
    Q_OBJECT

public:
    // `topScope` answers the frame of the topmost route, or null when none is open;
    // `coveredBottom` the scene rectangle of what lies over every route's bottom (a
    // showing snack bar), or an empty one.
    RouteFocus(std::function<QQuickItem *()> topScope, std::function<QRectF()> coveredBottom,
               QObject *parent = nullptr);

    // The item whose window is watched (the route layer); null stops watching.
    void attach(QQuickItem *item);

    // The item with the keyboard focus now (taken before a route opens: a page
    // hides what it covers, and a hidden item loses its focus).
    QQuickItem *focusItem() const { return m_window ? m_window->activeFocusItem() : nullptr; }
    // `frame` (a FocusScope, now topmost) takes the focus: the control its
    // content asked for (`focus: true`), else the frame itself, so the next Tab
    // reaches its first control. `opener`, which had the focus, is remembered.
    void routeOpened(quint64 id, QQuickItem *frame, QQuickItem *opener);
    // A route went. When it held the focus (it was topmost), the focus returns to
    // its opener when that lies in the new top scope; to the scope, waiting for
    // the opener, when the opener is only disabled; else to the scope's first
    // control.
    void routeClosed(quint64 id, bool wasTop);

    // Scrolls every Flickable around `item`, innermost first, so the item lies
    // inside its viewport (the part no snack bar covers).
    void bringIntoView(QQuickItem *item) const;

    // The next (or previous) control of the focus chain inside the top scope;
    // null when there is none.
    QQuickItem *nextInScope(QQuickItem *from, bool forward) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Opener {
        QPointer<QQuickItem> item;
        bool visualFocus = false;
    };

    void setWindow(QQuickWindow *window);
    bool inScope(const QQuickItem *item, const QQuickItem *scope) const;
    // Inside the top route, or with none open, outside the route layer.
    bool inTopScope(const QQuickItem *item) const;
    bool moveByTab(bool forward);
    void focusScope(QQuickItem *scope);
    void activeFocusChanged();
    // The focused control went (disabled, hidden or deleted): the focus waits in
    // its route for the next Tab, or for the control to come back.
    bool focusDropped(QQuickItem *landing);
    void waitIn(QQuickItem *scope, QQuickItem *from, bool visualFocus);
    void stopWaiting();
    void controlBack();
    void giveFocus(QQuickItem *item, bool visualFocus);

    // The control that had the focus last, its ancestors (nearest first) and whether its ring showed.
    bool m_hadControl = false;
    QPointer<QQuickItem> m_lastControl;
    std::vector<QPointer<QQuickItem>> m_lastAncestors;
    bool m_lastVisual = false;
    // While the focus waits after a drop: where it waits, the control (or its
    // nearest surviving ancestor) the next Tab continues from, and its ring.
    QPointer<QQuickItem> m_waitingAt;
    QPointer<QQuickItem> m_resumeFrom;
    bool m_resumeVisual = false;
    std::vector<QMetaObject::Connection> m_resumeWatch;

    std::function<QQuickItem *()> m_topScope;
    std::function<QRectF()> m_coveredBottom;
    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowChange;
    QMetaObject::Connection m_focusChange;
    QHash<quint64, Opener> m_openers;
    // Set while the focus moves by a Tab: that focus is the keyboard's.
    bool m_tabbing = false;
};

} // namespace tavin
