#include "ui/list_walk.h"

#include <QKeyEvent>
#include <QList>
#include <QQuickWindow>

namespace tavin {

namespace {

// ListView.Contain: the row is scrolled just far enough to be wholly in view.
constexpr int positionContain = 4;

bool isView(const QQuickItem *item) { return item && item->inherits("QQuickItemView"); }

bool within(const QQuickItem *outer, const QQuickItem *item)
{
    return item && (item == outer || outer->isAncestorOf(item));
}

QQuickItem *itemProperty(const QQuickItem *item, const char *name)
{
    return item->property(name).value<QQuickItem *>();
}

int countOf(const QQuickItem *view) { return view->property("count").toInt(); }

QQuickItem *itemAtIndex(QQuickItem *view, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// A place of a view: -1 its header, 0 to count - 1 its rows, count its footer.
struct Part {
    QQuickItem *view = nullptr;
    QQuickItem *item = nullptr;
    int place = 0;
};

// The part of `view` that holds `item`; none for what is no part (the
// highlight, a scroll bar) or lies outside the view.
std::optional<Part> partOf(QQuickItem *view, QQuickItem *item)
{
    const QQuickItem *content = itemProperty(view, "contentItem");
    QQuickItem *child = item;
    while (child && child->parentItem() != content)
        child = child->parentItem();
    if (!content || !child)
        return std::nullopt;
    if (child == itemProperty(view, "headerItem"))
        return Part{view, child, -1};
    if (child == itemProperty(view, "footerItem"))
        return Part{view, child, countOf(view)};
    int index = -1;
    QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, child->x() + child->width() / 2),
                              Q_ARG(qreal, child->y() + child->height() / 2));
    if (index < 0 || itemAtIndex(view, index) != child)
        return std::nullopt;
    return Part{view, child, index};
}

// The part of the innermost view around `item` that holds it.
std::optional<Part> innermostPart(QQuickItem *item)
{
    for (QQuickItem *view = item ? item->parentItem() : nullptr; view; view = view->parentItem()) {
        if (!isView(view))
            continue;
        if (std::optional<Part> part = partOf(view, item))
            return part;
    }
    return std::nullopt;
}

// The Tab stops inside `part` in focus chain order, the part first when it is one.
QList<QQuickItem *> stopsIn(QQuickItem *part, const TabStopTest &isStop)
{
    QList<QQuickItem *> stops;
    if (!part->isVisible() || !part->isEnabled())
        return stops;
    if (isStop(part))
        stops << part;
    QQuickItem *item = part;
    for (int step = 0; step < focusChainLimit; ++step) {
        QQuickItem *next = item->nextItemInFocusChain(true);
        if (!next || next == part || !part->isAncestorOf(next) || stops.contains(next))
            break;
        if (isStop(next))
            stops << next;
        item = next;
    }
    return stops;
}

// The item of a place of `view`, a row made and scrolled into view.
QQuickItem *partItem(QQuickItem *view, int place)
{
    if (place < 0)
        return itemProperty(view, "headerItem");
    if (place >= countOf(view))
        return itemProperty(view, "footerItem");
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, place), Q_ARG(int, positionContain));
    return itemAtIndex(view, place);
}

// The first (forwards) or last Tab stop of a place of `view`; null when it has none.
QQuickItem *placeStop(QQuickItem *view, int place, bool forward, const TabStopTest &isStop)
{
    QQuickItem *item = partItem(view, place);
    const QList<QQuickItem *> stops = item ? stopsIn(item, isStop) : QList<QQuickItem *>();
    if (stops.isEmpty())
        return nullptr;
    if (place < 0)
        QMetaObject::invokeMethod(view, "positionViewAtBeginning");
    else if (place >= countOf(view))
        QMetaObject::invokeMethod(view, "positionViewAtEnd");
    return forward ? stops.first() : stops.last();
}

// The first Tab stop of the places of `view` from `place` on (or back), up to its ends.
QQuickItem *stopFrom(QQuickItem *view, int place, bool forward, const TabStopTest &isStop)
{
    for (; place >= -1 && place <= countOf(view); place += forward ? 1 : -1) {
        if (QQuickItem *stop = placeStop(view, place, forward, isStop))
            return stop;
    }
    return nullptr;
}

// The innermost view whose content holds `item` in none of its parts: a row
// it let go of (pooled or being deleted), its highlight, the content itself.
QQuickItem *viewLettingGo(QQuickItem *item)
{
    for (QQuickItem *view = item ? item->parentItem() : nullptr; view; view = view->parentItem()) {
        if (isView(view) && within(itemProperty(view, "contentItem"), item))
            return partOf(view, item) ? nullptr : view;
    }
    return nullptr;
}

// The first (or last) place of `view` wholly in sight; none when no part is.
std::optional<int> placeInSight(QQuickItem *view, bool forward)
{
    const QQuickItem *content = itemProperty(view, "contentItem");
    const double top = view->property("contentY").toDouble();
    const double bottom = top + view->height();
    std::optional<int> found;
    for (QQuickItem *child : content ? content->childItems() : QList<QQuickItem *>()) {
        if (!child->isVisible() || child->y() < top - 0.5 || child->y() + child->height() > bottom + 0.5)
            continue;
        const std::optional<Part> part = partOf(view, child);
        if (part && (!found || (forward ? part->place < *found : part->place > *found)))
            found = part->place;
    }
    return found;
}

// The list `next` lies in whose parts `start` is not in: the outermost, entered from outside.
QQuickItem *enteredView(QQuickItem *start, QQuickItem *next)
{
    QQuickItem *entered = nullptr;
    for (QQuickItem *view = next->parentItem(); view; view = view->parentItem()) {
        if (isView(view) && partOf(view, next) && !partOf(view, start))
            entered = view;
    }
    return entered;
}

// `stop` as the walk from `start` meets it: a list's first (or last) stop
// when `stop` lies in a list `start` is not in.
QQuickItem *entering(QQuickItem *start, QQuickItem *stop, bool forward, const TabStopTest &isStop)
{
    QQuickItem *view = enteredView(start, stop);
    QQuickItem *first = view ? stopFrom(view, forward ? -1 : countOf(view), forward, isStop) : nullptr;
    return first ? first : stop;
}

// The Tab stop after (or before) `view` along the focus chain from `start`
// inside it; coming round to the list again (it holds the scope's only
// stops), its first (or last) stop.
QQuickItem *stopPast(QQuickItem *view, QQuickItem *start, bool forward, const TabStopTest &isStop)
{
    bool left = false;
    QQuickItem *item = start;
    for (int step = 0; step < focusChainLimit; ++step) {
        QQuickItem *next = item->nextItemInFocusChain(forward);
        if (!next || next == item)
            return nullptr;
        const bool inList = within(view, next);
        if (inList && left)
            return stopFrom(view, forward ? -1 : countOf(view), forward, isStop);
        if (!inList && isStop(next))
            return entering(start, next, forward, isStop);
        left = left || !inList;
        if (next == start)
            return nullptr;
        item = next;
    }
    return nullptr;
}

QQuickItem *stopAfterPart(const Part &part, QQuickItem *start, bool forward, const TabStopTest &isStop)
{
    // The part's own controls first.
    const QList<QQuickItem *> stops = stopsIn(part.item, isStop);
    const qsizetype at = stops.indexOf(start);
    const qsizetype next = at + (forward ? 1 : -1);
    if (at >= 0 && next >= 0 && next < stops.size())
        return stops.at(next);
    if (QQuickItem *stop = stopFrom(part.view, part.place + (forward ? 1 : -1), forward, isStop))
        return stop;
    return stopPast(part.view, start, forward, isStop);
}

// The rows a choice moves between: a view's by index, else the item's children.
struct ChoiceRows {
    QQuickItem *holder = nullptr;
    int count = 0;
    int current = -1;

    ChoiceRows(QQuickItem *item, QQuickItem *focus) : holder(item)
    {
        if (isView(item)) {
            const std::optional<Part> part = partOf(item, focus);
            count = countOf(item);
            current = part && part->place >= 0 && part->place < count ? part->place : -1;
            return;
        }
        const QList<QQuickItem *> rows = item->childItems();
        count = int(rows.size());
        for (int i = 0; i < count && current < 0; ++i) {
            if (within(rows.at(i), focus))
                current = i;
        }
    }

    QQuickItem *row(int index) const
    {
        return isView(holder) ? partItem(holder, index) : holder->childItems().value(index);
    }
};

bool isChoiceStop(const QQuickItem *item) { return item->activeFocusOnTab(); }

// The first stop of the rows from `index` on (or back).
QQuickItem *choiceStop(const ChoiceRows &rows, int index, int step)
{
    for (; index >= 0 && index < rows.count; index += step) {
        QQuickItem *row = rows.row(index);
        const QList<QQuickItem *> stops = row ? stopsIn(row, isChoiceStop) : QList<QQuickItem *>();
        if (!stops.isEmpty())
            return stops.first();
    }
    return nullptr;
}

} // namespace

std::optional<QQuickItem *> nextListStop(QQuickItem *start, bool forward, const TabStopTest &isStop)
{
    if (!start)
        return std::nullopt;
    if (const std::optional<Part> part = innermostPart(start))
        return stopAfterPart(*part, start, forward, isStop);
    // From a row the list let go of as it scrolled away: on from the rows in
    // sight, the list left where it was scrolled to.
    if (QQuickItem *view = viewLettingGo(start)) {
        if (const std::optional<int> place = placeInSight(view, forward)) {
            if (QQuickItem *stop = stopFrom(view, *place, forward, isStop))
                return stop;
        }
    }
    // Entering a list from outside: at its first (or last) part.
    QQuickItem *item = start;
    for (int step = 0; step < focusChainLimit; ++step) {
        QQuickItem *next = item->nextItemInFocusChain(forward);
        if (!next || next == item || next == start)
            return std::nullopt;
        if (isStop(next)) {
            QQuickItem *stop = entering(start, next, forward, isStop);
            return stop == next ? std::nullopt : std::optional<QQuickItem *>(stop);
        }
        item = next;
    }
    return std::nullopt;
}

bool inRowLetGo(QQuickItem *item) { return viewLettingGo(item) != nullptr; }

ListWalk::ListWalk(QObject *parent) : QObject(parent), m_item(qobject_cast<QQuickItem *>(parent)) {}

ListWalk *ListWalk::qmlAttachedProperties(QObject *object) { return new ListWalk(object); }

void ListWalk::setChoice(bool choice)
{
    if (m_choice == choice)
        return;
    m_choice = choice;
    if (m_item) {
        // Keys a row does not take pass up to its list, through this filter
        // before a ListView's own key navigation, which moves from its current
        // index rather than from the focused row.
        if (choice)
            m_item->installEventFilter(this);
        else
            m_item->removeEventFilter(this);
    }
    emit choiceChanged();
}

bool ListWalk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_item || event->type() != QEvent::KeyPress)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    QQuickWindow *window = m_item->window();
    QQuickItem *focus = window ? window->activeFocusItem() : nullptr;
    if (!focus || !m_item->isAncestorOf(focus))
        return false;
    const ChoiceRows rows(m_item, focus);
    if (rows.current < 0)
        return false;
    QQuickItem *target = nullptr;
    switch (key.key()) {
    case Qt::Key_Up: target = choiceStop(rows, rows.current - 1, -1); break;
    case Qt::Key_Down: target = choiceStop(rows, rows.current + 1, 1); break;
    case Qt::Key_Home: target = choiceStop(rows, 0, 1); break;
    case Qt::Key_End: target = choiceStop(rows, rows.count - 1, -1); break;
    default: return false;
    }
    // Reached from the keyboard: with its ring, scrolled into view.
    if (target)
        target->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

} // namespace tavin
