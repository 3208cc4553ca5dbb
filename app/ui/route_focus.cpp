#include "ui/route_focus.h"

#include "ui/list_walk.h"

#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace tavin {

namespace {

// Room kept between a control scrolled into view and the viewport's edge.
constexpr double viewMargin = 8;

// Tab forwards, Shift+Tab (Backtab) backwards; none for any other key.
std::optional<bool> tabDirection(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    if (key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier)))
        return false;
    if (key.key() == Qt::Key_Tab)
        return true;
    return std::nullopt;
}

// The item's `KeyNavigation.tab` (or `.backtab`), read through the attached object's properties.
QQuickItem *keyNavigationTarget(const QQuickItem *item, bool forward)
{
    if (!item)
        return nullptr;
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickKeyNavigationAttached") == 0)
            return child->property(forward ? "tab" : "backtab").value<QQuickItem *>();
    }
    return nullptr;
}

// Moves one axis of a Flickable so that [start, end] (in the Flickable's own
// coordinates) lies inside [viewStart, viewEnd]. An item larger than the view
// moves only when none of it shows, to its start.
void scrollAxis(QQuickItem *flickable, double start, double end, double viewStart, double viewEnd, bool vertical)
{
    const char *position = vertical ? "contentY" : "contentX";
    const double view = viewEnd - viewStart;
    double delta = 0;
    if (end - start + 2 * viewMargin > view) {
        if (end > viewStart && start < viewEnd)
            return;
        delta = start - viewStart - viewMargin;
    } else if (start < viewStart) {
        delta = start - viewStart - viewMargin;
    } else if (end > viewEnd) {
        delta = end - viewEnd + viewMargin;
    }
    if (delta == 0)
        return;
    const double origin = flickable->property(vertical ? "originY" : "originX").toDouble();
    const double extent = flickable->property(vertical ? "contentHeight" : "contentWidth").toDouble();
    const double leading = flickable->property(vertical ? "topMargin" : "leftMargin").toDouble();
    const double trailing = flickable->property(vertical ? "bottomMargin" : "rightMargin").toDouble();
    const double size = vertical ? flickable->height() : flickable->width();
    const double lowest = origin - leading;
    const double highest = std::max(lowest, origin + extent + trailing - size);
    const double current = flickable->property(position).toDouble();
    const double wanted = std::clamp(current + delta, lowest, highest);
    if (wanted != current)
        flickable->setProperty(position, wanted);
}

// An open Controls popup (a menu) lives in the window's overlay, outside every
// route; while it holds the focus, its keys are its own.
bool inPopup(const QQuickItem *item)
{
    for (const QQuickItem *parent = item ? item->parentItem() : nullptr; parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickOverlay"))
            return true;
    }
    return false;
}

} // namespace

RouteFocus::RouteFocus(std::function<QQuickItem *()> topScope, QObject *parent)
    : QObject(parent), m_topScope(std::move(topScope))
{
}

QQuickItem *RouteFocus::accessibleFocus() const
{
    QQuickItem *focus = focusItem();
    if (!m_landed && m_waitingAt && focus == m_waitingAt && m_resumeFrom && m_resumeFrom->isVisible()
        && m_resumeFrom->window() == m_window)
        return m_resumeFrom;
    return focus;
}

void RouteFocus::attach(QQuickItem *item)
{
    if (m_item == item)
        return;
    disconnect(m_windowChange);
    m_item = item;
    if (item)
        m_windowChange = connect(item, &QQuickItem::windowChanged, this, &RouteFocus::setWindow);
    setWindow(item ? item->window() : nullptr);
}

void RouteFocus::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    disconnect(m_focusChange);
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    m_focusChange = connect(window, &QQuickWindow::activeFocusItemChanged, this, &RouteFocus::activeFocusChanged);
}

bool RouteFocus::inScope(const QQuickItem *item, const QQuickItem *scope) const
{
    if (!item)
        return false;
    return !scope || item == scope || scope->isAncestorOf(item);
}

void RouteFocus::routeOpened(quint64 id, QQuickItem *frame, QQuickItem *opener)
{
    if (!m_window || !frame)
        return;
    const bool visual =
        opener && (opener->property("visualFocus").toBool() || (opener == m_resumeFrom && m_resumeVisual));
    m_openers.insert(id, Opener{opener, visual});
    frame->forceActiveFocus(Qt::OtherFocusReason);
    // An unnamed frame says nothing to a screen reader: its first control takes the focus.
    if (m_window->activeFocusItem() == frame && frame->property("title").toString().isEmpty()) {
        if (QQuickItem *first = nextInScope(nullptr, true))
            first->forceActiveFocus(Qt::OtherFocusReason);
    }
}

void RouteFocus::routeClosed(quint64 id, bool wasTop)
{
    const Opener opener = m_openers.take(id);
    if (!wasTop || !m_window)
        return;
    QQuickItem *scope = m_topScope();
    QQuickItem *target = opener.item;
    const bool shown = target && target->isVisible() && inTopScope(target);
    if (shown && target->isEnabled()) {
        // Back as it left: with its ring when the keyboard had moved there.
        giveFocus(target, opener.visualFocus);
        return;
    }
    if (shown) {
        // Busy while its route showed: the focus waits for it.
        waitIn(scope, target, opener.visualFocus);
        return;
    }
    if (QQuickItem *first = nextInScope(nullptr, true)) {
        giveFocus(first, opener.visualFocus);
        return;
    }
    if (scope)
        focusScope(scope);
}

void RouteFocus::giveFocus(QQuickItem *item, bool visualFocus)
{
    m_tabbing = visualFocus;
    item->forceActiveFocus(visualFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
    m_tabbing = false;
}

void RouteFocus::focusScope(QQuickItem *scope)
{
    // A FocusScope gives the focus back to the child that last had it.
    scope->forceActiveFocus(Qt::OtherFocusReason);
}

bool RouteFocus::inTopScope(const QQuickItem *item) const
{
    if (!item || !m_window || item->window() != m_window)
        return false;
    if (QQuickItem *scope = m_topScope())
        return inScope(item, scope);
    return !(m_item && m_item->isAncestorOf(item));
}

bool RouteFocus::focusDropped(QQuickItem *landing)
{
    if (!m_hadControl)
        return false;
    QQuickItem *lost = m_lastControl;
    const bool present = lost && lost->window() == m_window;
    if (present && lost->isVisible() && lost->isEnabled())
        return false;
    // The focus fell by itself: nowhere, to the window, or to a focus scope around the lost control.
    const bool fell = !landing || landing == m_window->contentItem()
        || std::any_of(m_lastAncestors.cbegin(), m_lastAncestors.cend(),
                       [&](const QPointer<QQuickItem> &ancestor) { return ancestor == landing; });
    if (!fell)
        return false;
    QQuickItem *from = present ? lost : nullptr;
    for (auto it = m_lastAncestors.cbegin(); !from && it != m_lastAncestors.cend(); ++it) {
        if (*it && (*it)->window() == m_window)
            from = *it;
    }
    // A control of a route that went: the route's closing places the focus.
    if (!from || !inTopScope(from))
        return false;
    waitIn(m_topScope(), from, present && m_lastVisual);
    // Hidden or gone (a screen replaced by the next): a named control takes
    // the focus once the new screen is built.
    if (!present || !lost->isVisible())
        QTimer::singleShot(0, this, &RouteFocus::landAfterDrop);
    return true;
}

void RouteFocus::controlGone()
{
    QQuickItem *focus = focusItem();
    if (!m_window || !m_hadControl || m_lastControl || m_waitingAt || !focus || focus->activeFocusOnTab())
        return;
    QQuickItem *from = nullptr;
    for (auto it = m_lastAncestors.cbegin(); !from && it != m_lastAncestors.cend(); ++it) {
        if (*it && (*it)->window() == m_window)
            from = *it;
    }
    if (!from || !inTopScope(from))
        return;
    waitIn(m_topScope(), from, m_lastVisual);
    landAfterDrop();
}

void RouteFocus::controlHid(QQuickItem *control)
{
    if (!control || control->isVisible() || !m_window || m_window->activeFocusItem() != control || !inTopScope(control))
        return;
    const bool visual = m_lastVisual;
    stopWaiting();
    m_waitingAt = control;
    m_resumeFrom = control;
    m_resumeVisual = visual;
    m_resumeWatch.push_back(connect(control, &QQuickItem::visibleChanged, this, &RouteFocus::controlBack));
    landAfterDrop();
}

void RouteFocus::landAfterDrop()
{
    if (!m_window || m_landed || !m_waitingAt || m_window->activeFocusItem() != m_waitingAt)
        return;
    QQuickItem *from = m_resumeFrom;
    if (from && from->activeFocusOnTab() && from->isVisible() && from->isEnabled() && inTopScope(from)) {
        controlBack();
        return;
    }
    QQuickItem *next = nextInScope(from && inTopScope(from) ? from : nullptr, true);
    if (!next)
        next = nextInScope(nullptr, true);
    if (!next || next == from) {
        // Nothing to land on yet (a splash between two screens): tried again
        // with every frame until the next screen brings a control.
        if (!m_landRetry)
            m_landRetry = connect(m_window, &QQuickWindow::afterAnimating, this, &RouteFocus::landAfterDrop);
        return;
    }
    disconnect(m_landRetry);
    // Waits on it: the control that went gets the focus back should it return first.
    m_landed = true;
    m_waitingAt = next;
    giveFocus(next, m_resumeVisual);
    remember(next, m_resumeVisual);
    if (m_resumeVisual)
        bringIntoView(next);
}

void RouteFocus::waitIn(QQuickItem *scope, QQuickItem *from, bool visualFocus)
{
    stopWaiting();
    QQuickItem *landing = m_window->activeFocusItem();
    if (!landing || !inTopScope(landing) || !landing->isVisible()) {
        if (scope)
            focusScope(scope);
        else
            m_window->contentItem()->forceActiveFocus(Qt::OtherFocusReason);
    }
    m_hadControl = false;
    m_lastControl = nullptr;
    m_lastAncestors.clear();
    m_waitingAt = m_window->activeFocusItem();
    m_resumeFrom = from;
    m_resumeVisual = visualFocus;
    if (!from->activeFocusOnTab())
        return;
    m_resumeWatch.push_back(connect(from, &QQuickItem::enabledChanged, this, &RouteFocus::controlBack));
    m_resumeWatch.push_back(connect(from, &QQuickItem::visibleChanged, this, &RouteFocus::controlBack));
    // Deleted while waited for (its screen replaced): the next control, once the new screen is built.
    m_resumeWatch.push_back(
        connect(from, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &RouteFocus::landAfterDrop); }));
}

void RouteFocus::stopWaiting()
{
    for (const QMetaObject::Connection &connection : m_resumeWatch)
        disconnect(connection);
    m_resumeWatch.clear();
    disconnect(m_landRetry);
    m_waitingAt = nullptr;
    m_resumeFrom = nullptr;
    m_landed = false;
}

void RouteFocus::controlBack()
{
    QQuickItem *item = m_resumeFrom;
    if (!item || !m_window || m_window->activeFocusItem() != m_waitingAt)
        return;
    if (!item->isVisible() && !m_landed) {
        // Waited for while busy, then hidden with its screen: the next control takes the focus.
        landAfterDrop();
        return;
    }
    if (!item->isVisible() || !item->isEnabled() || !inTopScope(item))
        return;
    const bool visual = m_resumeVisual;
    stopWaiting();
    giveFocus(item, visual);
}

QQuickItem *RouteFocus::nextInScope(QQuickItem *from, bool forward) const
{
    if (!m_window)
        return nullptr;
    QQuickItem *scope = m_topScope();
    QQuickItem *item = from ? from : (scope ? scope : m_window->contentItem());
    const auto isStop = [&](const QQuickItem *next) {
        return next->activeFocusOnTab() && next != scope && inScope(next, scope);
    };
    // A list's rows go in their order, each made as the walk reaches it.
    if (const std::optional<QQuickItem *> row = nextListStop(item, forward, isStop))
        return *row;
    QQuickItem *first = nullptr;
    // The chain runs through the whole window and wraps; the walk ends once it comes round.
    for (int step = 0; step < 100000; ++step) {
        QQuickItem *next = item->nextItemInFocusChain(forward);
        if (!next || next == item || next == first)
            return nullptr;
        if (next == from)
            return from->activeFocusOnTab() && from->isEnabled() && from->isVisible() ? from : nullptr;
        if (!first)
            first = next;
        if (isStop(next))
            return next;
        item = next;
    }
    return nullptr;
}

bool RouteFocus::moveByTab(bool forward)
{
    QQuickItem *scope = m_topScope();
    QQuickItem *from = m_window->activeFocusItem();
    // Waiting after a drop: the Tab continues from where the control was.
    if (!m_landed && m_waitingAt && from == m_waitingAt && m_resumeFrom && inTopScope(m_resumeFrom))
        from = m_resumeFrom;
    QQuickItem *target = keyNavigationTarget(from, forward);
    if (!target || !target->isVisible() || !target->isEnabled() || !inScope(target, scope))
        target = nextInScope(from, forward);
    if (target && target != from) {
        m_tabbing = true;
        target->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        m_tabbing = false;
    }
    return true;
}

bool RouteFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    QQuickItem *scope = m_topScope();
    QQuickItem *focus = m_window->activeFocusItem();
    if (inPopup(focus))
        return false;
    if (scope && !inScope(focus, scope)) {
        // A key meant for what the route covers (or for nothing): the route
        // takes the focus and the key goes nowhere.
        if (event->type() == QEvent::KeyPress)
            focusScope(scope);
        return true;
    }
    const std::optional<bool> forward = tabDirection(key);
    if (!forward || event->type() != QEvent::KeyPress)
        return false;
    // With no route open the window's own Tab handling stays, but for
    // multi-line fields, which would take the Tab as text, and a focus waiting
    // after a drop.
    if (!scope && !(focus && focus->inherits("QQuickTextEdit")) && !(!m_landed && m_waitingAt && focus == m_waitingAt))
        return false;
    return moveByTab(*forward);
}

void RouteFocus::activeFocusChanged()
{
    QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    if (!m_window || (m_waitingAt && item == m_waitingAt) || inPopup(item))
        return;
    if (focusDropped(item))
        return;
    const bool back = item && item == m_resumeFrom && m_resumeVisual;
    stopWaiting();
    bool keyboard = m_tabbing || back;
    if (item && !keyboard) {
        const QVariant reason = item->property("focusReason");
        keyboard =
            reason.isValid() && (reason.toInt() == Qt::TabFocusReason || reason.toInt() == Qt::BacktabFocusReason);
    }
    // Given back by Qt as the control was enabled again: with its ring when it had one.
    if (back && item->property("focusReason").isValid())
        item->setProperty("focusReason", int(Qt::TabFocusReason));
    remember(item, keyboard);
    if (keyboard && inScope(item, m_topScope()))
        bringIntoView(item);
}

void RouteFocus::remember(QQuickItem *item, bool keyboard)
{
    disconnect(m_hideWatch);
    disconnect(m_goneWatch);
    // Qt Quick leaves the focus on a control that hides: it is moved on as for one that went.
    if (item)
        m_hideWatch = connect(item, &QQuickItem::visibleChanged, this, [this, item] {
            if (!item->isVisible() && m_window && m_window->activeFocusItem() == item)
                QTimer::singleShot(0, this, [this, control = QPointer<QQuickItem>(item)] { controlHid(control); });
        });
    const bool control = item && item != m_window->contentItem()
        && (item->activeFocusOnTab() || !(item->flags() & QQuickItem::ItemIsFocusScope));
    if (!control && m_hadControl && m_lastControl && m_lastControl->window() == m_window) {
        // Qt moves the focus to a scope around a control as the control is
        // being deleted (before it can be seen gone): its place is kept until
        // it has gone or someone else places the focus.
        m_goneWatch = connect(m_lastControl, &QObject::destroyed, this,
                              [this] { QTimer::singleShot(0, this, &RouteFocus::controlGone); });
        return;
    }
    m_hadControl = control;
    m_lastControl = control ? item : nullptr;
    m_lastVisual = control && keyboard;
    m_lastAncestors.clear();
    for (QQuickItem *parent = control ? item->parentItem() : nullptr; parent; parent = parent->parentItem())
        m_lastAncestors.emplace_back(parent);
}

void RouteFocus::bringIntoView(QQuickItem *item) const
{
    if (!item)
        return;
    for (QQuickItem *flickable = item->parentItem(); flickable; flickable = flickable->parentItem()) {
        if (!flickable->inherits("QQuickFlickable"))
            continue;
        const QRectF shown = item->mapRectToItem(flickable, QRectF(0, 0, item->width(), item->height()));
        scrollAxis(flickable, shown.top(), shown.bottom(), 0, flickable->height(), true);
        if (flickable->property("contentWidth").toDouble() > flickable->width())
            scrollAxis(flickable, shown.left(), shown.right(), 0, flickable->width(), false);
    }
}

} // namespace tavin
