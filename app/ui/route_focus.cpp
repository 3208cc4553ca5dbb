#include "ui/route_focus.h"

#include <QKeyEvent>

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

RouteFocus::RouteFocus(std::function<QQuickItem *()> topScope, std::function<QRectF()> coveredBottom, QObject *parent)
    : QObject(parent), m_topScope(std::move(topScope)), m_coveredBottom(std::move(coveredBottom))
{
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
    m_openers.insert(id, Opener{opener, opener && opener->property("visualFocus").toBool()});
    frame->forceActiveFocus(Qt::OtherFocusReason);
}

void RouteFocus::routeClosed(quint64 id, bool wasTop)
{
    const Opener opener = m_openers.take(id);
    if (!wasTop || !m_window)
        return;
    QQuickItem *scope = m_topScope();
    QQuickItem *target = opener.item;
    if (target && target->window() == m_window && target->isVisible() && target->isEnabled()
        && inScope(target, scope)) {
        // Back as it left: with its ring when the keyboard had moved there.
        m_tabbing = opener.visualFocus;
        target->forceActiveFocus(opener.visualFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
        m_tabbing = false;
        return;
    }
    if (scope)
        focusScope(scope);
}

void RouteFocus::focusScope(QQuickItem *scope)
{
    // A FocusScope gives the focus back to the child that last had it.
    scope->forceActiveFocus(Qt::OtherFocusReason);
}

QQuickItem *RouteFocus::nextInScope(QQuickItem *from, bool forward) const
{
    if (!m_window)
        return nullptr;
    QQuickItem *scope = m_topScope();
    QQuickItem *item = from ? from : (scope ? scope : m_window->contentItem());
    QQuickItem *first = nullptr;
    // The chain runs through the whole window and wraps; the walk ends once it comes round.
    for (int step = 0; step < 100000; ++step) {
        QQuickItem *next = item->nextItemInFocusChain(forward);
        if (!next || next == item || next == first)
            return nullptr;
        if (next == from)
            return from->activeFocusOnTab() ? from : nullptr;
        if (!first)
            first = next;
        if (next->activeFocusOnTab() && next != scope && inScope(next, scope))
            return next;
        item = next;
    }
    return nullptr;
}

bool RouteFocus::moveByTab(bool forward)
{
    QQuickItem *scope = m_topScope();
    QQuickItem *from = m_window->activeFocusItem();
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
    // multi-line fields, which would take the Tab as text.
    if (!scope && !(focus && focus->inherits("QQuickTextEdit")))
        return false;
    return moveByTab(*forward);
}

void RouteFocus::activeFocusChanged()
{
    QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    if (!item || !inScope(item, m_topScope()) || inPopup(item))
        return;
    bool keyboard = m_tabbing;
    if (!keyboard) {
        const QVariant reason = item->property("focusReason");
        keyboard =
            reason.isValid() && (reason.toInt() == Qt::TabFocusReason || reason.toInt() == Qt::BacktabFocusReason);
    }
    if (keyboard)
        bringIntoView(item);
}

void RouteFocus::bringIntoView(QQuickItem *item) const
{
    if (!item)
        return;
    const QRectF covered = m_coveredBottom ? m_coveredBottom() : QRectF();
    for (QQuickItem *flickable = item->parentItem(); flickable; flickable = flickable->parentItem()) {
        if (!flickable->inherits("QQuickFlickable"))
            continue;
        const QRectF shown = item->mapRectToItem(flickable, QRectF(0, 0, item->width(), item->height()));
        double viewBottom = flickable->height();
        if (!covered.isEmpty()) {
            const QRectF view = flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height()));
            if (covered.intersects(view))
                viewBottom = std::min(viewBottom, flickable->mapFromScene(covered.topLeft()).y());
        }
        scrollAxis(flickable, shown.top(), shown.bottom(), 0, viewBottom, true);
        if (flickable->property("contentWidth").toDouble() > flickable->width())
            scrollAxis(flickable, shown.left(), shown.right(), 0, flickable->width(), false);
    }
}

} // namespace tavin
