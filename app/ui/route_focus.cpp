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

void disconnectAll(std::vector<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    connections.clear();
}

// Layouts place their items at the next frame: those around `item` are laid
// out now, outermost first, so its place and its Flickables' sizes are current.
void layOutAround(QQuickItem *item)
{
    std::vector<QQuickItem *> layouts;
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickLayout"))
            layouts.push_back(parent);
    }
    for (auto it = layouts.rbegin(); it != layouts.rend(); ++it)
        (*it)->ensurePolished();
}

// The control after `item` in item order, shown and below it, enabled or not
// (a submit button still busy with the request that marked the field); null
// when none is.
QQuickItem *controlBelow(QQuickItem *item)
{
    const double bottom = item->mapToScene(QPointF(0, item->height())).y();
    std::vector<QQuickItem *> pending;
    // The subtrees after the item's, nearest first, up to the window's root.
    for (QQuickItem *at = item; at->parentItem(); at = at->parentItem()) {
        const QList<QQuickItem *> siblings = at->parentItem()->childItems();
        std::vector<QQuickItem *> after;
        for (qsizetype i = siblings.indexOf(at) + 1; i < siblings.size(); ++i)
            after.push_back(siblings[i]);
        pending.clear();
        pending.insert(pending.end(), after.rbegin(), after.rend());
        while (!pending.empty()) {
            QQuickItem *next = pending.back();
            pending.pop_back();
            if (!next->isVisible())
                continue;
            if (next->activeFocusOnTab())
                return next->mapToScene(QPointF(0, 0)).y() >= bottom ? next : nullptr;
            const QList<QQuickItem *> children = next->childItems();
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
    return nullptr;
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
    : QObject(parent), m_screenDeadline(new QTimer(this)), m_topScope(std::move(topScope))
{
    m_screenDeadline->setSingleShot(true);
    m_screenDeadline->setInterval(screenWaitMs);
    // No screen came: the focus stays where it waits, and the next Tab goes on from there.
    connect(m_screenDeadline, &QTimer::timeout, this, [this] {
        stopWatchingScreen();
        if (m_wait == Wait::screen)
            m_wait = Wait::control;
    });
}

QQuickItem *RouteFocus::accessibleFocus() const
{
    QQuickItem *focus = focusItem();
    if (m_wait != Wait::landed && m_waitingAt && focus == m_waitingAt && m_resumeFrom && m_resumeFrom->isVisible()
        && m_resumeFrom->window() == m_window)
        return m_resumeFrom;
    // Qt tells assistive tools where the focus fell (the route's frame around
    // a button just gone busy) before it tells this: the control still counts.
    QQuickItem *lost = m_lastControl;
    if (m_hadControl && lost && focus && focus != lost && lost->window() == m_window && lost->isVisible()
        && !lost->isEnabled() && focus->isAncestorOf(lost))
        return lost;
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
    m_placing = true;
    frame->forceActiveFocus(Qt::OtherFocusReason);
    // An unnamed frame says nothing to a screen reader: its first control takes the focus.
    if (m_window->activeFocusItem() == frame && frame->property("title").toString().isEmpty()) {
        if (QQuickItem *first = nextInScope(nullptr, true))
            first->forceActiveFocus(Qt::OtherFocusReason);
    }
    m_placing = false;
    if (QQuickItem *focus = m_window->activeFocusItem(); focus != frame)
        bringIntoView(focus);
}

void RouteFocus::routeClosed(quint64 id, bool wasTop)
{
    const Opener opener = m_openers.take(id);
    if (!wasTop || !m_window)
        return;
    QQuickItem *scope = m_topScope();
    QQuickItem *target = opener.item;
    // Not a control (the focus waited for a screen as the route opened): not given back.
    const bool shown = target && target->activeFocusOnTab() && target->isVisible() && inTopScope(target);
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
    // Nothing to take it yet (a splash between two screens): it leaves the
    // closing route and waits for the next screen's first control.
    QQuickItem *holder = scope ? scope : m_window->contentItem();
    stopWaiting();
    focusScope(holder);
    QQuickItem *held = m_window->activeFocusItem();
    if (!held || (held != holder && held->activeFocusOnTab()))
        return; // the scope gave it to a control of its own
    m_hadControl = false;
    m_lastControl = nullptr;
    m_lastAncestors.clear();
    m_waitingAt = held;
    m_resumeVisual = opener.visualFocus;
    m_wait = Wait::control;
    landAfterDrop();
}

void RouteFocus::giveFocus(QQuickItem *item, bool visualFocus)
{
    m_tabbing = visualFocus;
    m_placing = true;
    item->forceActiveFocus(visualFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
    m_placing = false;
    m_tabbing = false;
    bringIntoView(item);
}

void RouteFocus::focusScope(QQuickItem *scope)
{
    // A FocusScope gives the focus back to the child that last had it.
    m_placing = true;
    scope->forceActiveFocus(Qt::OtherFocusReason);
    m_placing = false;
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
    m_wait = Wait::control;
    // A row its list pooled comes back as some other row: not waited for.
    if (!inRowLetGo(control))
        m_resumeWatch.push_back(connect(control, &QQuickItem::visibleChanged, this, &RouteFocus::controlBack));
    landAfterDrop();
}

void RouteFocus::landAfterDrop()
{
    if (!m_window || m_wait == Wait::landed || !m_waitingAt || m_window->activeFocusItem() != m_waitingAt)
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
        // once the screen's items change.
        m_wait = Wait::screen;
        watchScreen();
        return;
    }
    stopWatchingScreen();
    // Waits on it: the control that went gets the focus back should it return first.
    m_wait = Wait::landed;
    m_waitingAt = next;
    giveFocus(next, m_resumeVisual);
    remember(next, m_resumeVisual);
}

void RouteFocus::watchScreen()
{
    disconnectAll(m_screenWatch);
    QQuickItem *root = m_topScope();
    if (!root)
        root = m_window->contentItem();
    // Items added (a loader's, a stack's, a view's), shown or enabled may bring a control.
    std::vector<QQuickItem *> pending{root};
    while (!pending.empty()) {
        QQuickItem *item = pending.back();
        pending.pop_back();
        m_screenWatch.push_back(connect(item, &QQuickItem::childrenChanged, this, &RouteFocus::screenChanged));
        m_screenWatch.push_back(connect(item, &QQuickItem::visibleChanged, this, &RouteFocus::screenChanged));
        m_screenWatch.push_back(connect(item, &QQuickItem::enabledChanged, this, &RouteFocus::screenChanged));
        const QList<QQuickItem *> children = item->childItems();
        pending.insert(pending.end(), children.cbegin(), children.cend());
    }
    if (!m_screenDeadline->isActive())
        m_screenDeadline->start();
}

void RouteFocus::screenChanged()
{
    // A screen is built in bursts of changes: one look once the burst is over.
    if (m_screenCheckQueued)
        return;
    m_screenCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_screenCheckQueued = false;
        if (m_wait == Wait::screen)
            landAfterDrop();
    });
}

void RouteFocus::stopWatchingScreen()
{
    disconnectAll(m_screenWatch);
    m_screenDeadline->stop();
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
    m_wait = Wait::control;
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
    disconnectAll(m_resumeWatch);
    stopWatchingScreen();
    m_waitingAt = nullptr;
    m_resumeFrom = nullptr;
    m_wait = Wait::none;
}

void RouteFocus::controlBack()
{
    QQuickItem *item = m_resumeFrom;
    if (!item || !m_window || m_window->activeFocusItem() != m_waitingAt)
        return;
    if (!item->isVisible() && m_wait != Wait::landed) {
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
        return next->activeFocusOnTab() && next != scope && inTopScope(next);
    };
    // A list's rows go in their order, each made as the walk reaches it.
    if (const std::optional<QQuickItem *> row = nextListStop(item, forward, isStop))
        return *row;
    QQuickItem *first = nullptr;
    // The chain runs through the whole window and wraps; the walk ends once it comes round.
    for (int step = 0; step < focusChainLimit; ++step) {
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
    if (m_wait != Wait::landed && m_waitingAt && from == m_waitingAt && m_resumeFrom && inTopScope(m_resumeFrom))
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
    if (!scope && !(focus && focus->inherits("QQuickTextEdit"))
        && !(m_wait != Wait::landed && m_waitingAt && focus == m_waitingAt))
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
    // A control its screen marked `focus: true` (a code's field once the code
    // went out): it takes the keyboard's place, with the ring the place had.
    const QVariant reason = item ? item->property("focusReason") : QVariant();
    const bool marked = !back && !m_placing && item && item->activeFocusOnTab() && reason.isValid()
        && reason.toInt() == Qt::OtherFocusReason && inTopScope(item);
    const bool markedVisual = marked && (m_waitingAt && m_wait != Wait::landed ? m_resumeVisual : m_lastVisual);
    stopWaiting();
    if (markedVisual)
        item->setProperty("focusReason", int(Qt::TabFocusReason));
    bool keyboard = m_tabbing || back || markedVisual;
    if (item && !keyboard)
        keyboard =
            reason.isValid() && (reason.toInt() == Qt::TabFocusReason || reason.toInt() == Qt::BacktabFocusReason);
    // Given back by Qt as the control was enabled again: with its ring when it had one.
    if (back && item->property("focusReason").isValid())
        item->setProperty("focusReason", int(Qt::TabFocusReason));
    remember(item, keyboard);
    m_markedField = marked ? item : nullptr;
    m_companion = marked ? controlBelow(item) : nullptr;
    if ((keyboard || marked) && inScope(item, m_topScope()))
        bringIntoView(item, m_companion);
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

void RouteFocus::viewShrank(double grown)
{
    QQuickItem *item = accessibleFocus();
    if (!m_window || !item || item == m_window->contentItem() || !item->isVisible() || !inTopScope(item))
        return;
    layOutAround(item);
    // Only a control that showed before: one the user scrolled away stays where they left it.
    for (QQuickItem *flickable = item->parentItem(); flickable; flickable = flickable->parentItem()) {
        if (!flickable->inherits("QQuickFlickable"))
            continue;
        const QRectF shown = item->mapRectToItem(flickable, QRectF(0, 0, item->width(), item->height()));
        if (shown.bottom() <= 0 || shown.top() >= flickable->height() + grown)
            return;
        break;
    }
    bringIntoView(item, item == m_markedField ? m_companion.data() : nullptr);
}

void RouteFocus::bringIntoView(QQuickItem *item, QQuickItem *companion) const
{
    if (!item)
        return;
    // The companion first, then the item: where both do not fit, the item wins.
    if (companion && companion != item && companion->isVisible())
        bringIntoView(companion);
    layOutAround(item);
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
