#pragma once

// The keyboard focus of the host's window, once for every route. The topmost
// route (its frame, a FocusScope) is the focus scope: an opened route takes the
// focus, Tab and Shift+Tab cycle among its controls only (multi-line fields
// included: they never take a Tab), a key meant for something it covers moves
// the focus into it instead of reaching its target, and closing a route gives
// the focus back to the control that opened it, or, when that is hidden or
// gone, to the first control of the route it covered. The focus never rests on
// an unnamed item: when the focused control turns disabled (a button busy), the
// focus waits in its route while assistive tools still take that control as
// focused (and hear it busy), the next Tab continues from where it is, and it
// gets the focus back once enabled again (should it hide or go meanwhile, as
// below); when it hides or goes (a screen replaced), the next control from
// where it was takes the focus once the screen has settled (with no control
// yet, a splash between two screens, the first control the next screen
// brings), and gives it back should the control return before the user moves
// on. An opened route with nothing asking for the focus and no title to be
// announced by gives it to its first control. The focus leaves a closing route
// before it hides. Waiting for a screen to bring a control is driven by the
// items' own changes (children added, shown, enabled), never by frames, and
// ends after a while. Every control this places the focus on, and whatever
// takes it from the keyboard, is scrolled into view in every Flickable around
// it; the focused control stays in view as a snack bar takes its room.
// With no route open the whole window is the scope, outside the route layer.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <functional>
#include <vector>

namespace tavin {

class RouteFocus : public QObject {
    Q_OBJECT

public:
    // What the focus waits for after its control turned disabled, hid or went.
    enum class Wait {
        none,
        // In the scope, for the disabled control to be enabled again.
        control,
        // Nothing to land on yet (a splash between two screens): for the screen's items to change.
        screen,
        // On the control that took it: the one that went gets it back should it return.
        landed,
    };

    // `topScope` answers the frame of the topmost route, or null when none is open.
    explicit RouteFocus(std::function<QQuickItem *()> topScope, QObject *parent = nullptr);

    // The item whose window is watched (the route layer); null stops watching.
    void attach(QQuickItem *item);

    // The item with the keyboard focus now (taken before a route opens: a page
    // hides what it covers, and a hidden item loses its focus).
    QQuickItem *focusItem() const { return m_window ? m_window->activeFocusItem() : nullptr; }
    // The control assistive tools take as focused: the focus item, or while the
    // focus waits for a control that turned disabled, that control.
    QQuickItem *accessibleFocus() const;
    // `frame` (a FocusScope, now topmost) takes the focus: the control its
    // content asked for (`focus: true`), else the frame itself when it is named
    // (its `title`: a tool announces the route by it, and the next Tab reaches
    // its first control), else its first control. `opener`, the control that
    // opened it, is remembered.
    void routeOpened(quint64 id, QQuickItem *frame, QQuickItem *opener);
    // A route went. When it held the focus (it was topmost), the focus returns to
    // its opener when that lies in the new top scope; to the scope, waiting for
    // the opener, when the opener is only disabled; else to the scope's first
    // control.
    // With nothing to take it yet, the focus waits (outside the closing route)
    // for the next screen's first control. Called before the closed route's
    // frame hides.
    void routeClosed(quint64 id, bool wasTop);
    // The room at the window's bottom grew by `grown` (a snack bar showing):
    // the focused control, when it was in view, is scrolled back into view.
    void viewShrank(double grown);

    Wait waiting() const { return m_wait; }

    // Scrolls every Flickable around `item`, innermost first, so the item lies
    // inside its viewport (pending layouts around it laid out first); with a
    // `companion`, the least that also shows that one where both fit.
    void bringIntoView(QQuickItem *item, QQuickItem *companion = nullptr) const;

    // How long the focus waits for a screen to bring a control.
    static constexpr int screenWaitMs = 15000;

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
    // After a control hid or went: the next control from where it was takes the focus.
    void landAfterDrop();
    // Nothing to land on: every item of the scope is watched for a change that may bring a control.
    void watchScreen();
    void screenChanged();
    void stopWatchingScreen();
    void controlHid(QQuickItem *control);
    void controlGone();
    void stopWaiting();
    void controlBack();
    void giveFocus(QQuickItem *item, bool visualFocus);
    // `item` is the control the focus is on now (or, not being one, nothing is).
    void remember(QQuickItem *item, bool keyboard);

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
    Wait m_wait = Wait::none;
    std::vector<QMetaObject::Connection> m_resumeWatch;
    // While a dropped focus has nowhere to land yet: the scope's items, a
    // check queued after their changes, and the end of the wait.
    std::vector<QMetaObject::Connection> m_screenWatch;
    bool m_screenCheckQueued = false;
    QTimer *m_screenDeadline = nullptr;
    QMetaObject::Connection m_hideWatch;
    QMetaObject::Connection m_goneWatch;

    // A field its screen marked for the keys comes into view with the control
    // after it (the one its input leads to: a code's field, its submit button).
    QPointer<QQuickItem> m_markedField;
    QPointer<QQuickItem> m_companion;

    std::function<QQuickItem *()> m_topScope;
    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowChange;
    QMetaObject::Connection m_focusChange;
    QHash<quint64, Opener> m_openers;
    // Set while the focus moves by a Tab: that focus is the keyboard's.
    bool m_tabbing = false;
    // Set while this places the focus itself (not a screen's mark).
    bool m_placing = false;
};

} // namespace tavin
