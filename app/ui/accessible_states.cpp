#include "ui/accessible_states.h"

#include "ui/quick_ui_host.h"
#include "ui/ui_texts.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace tavin {

namespace {

// TextInput.Password and TextInput.PasswordEchoOnEdit.
constexpr int passwordEcho = 2;
constexpr int passwordEchoOnEdit = 3;

bool isPasswordField(const QObject *object)
{
    if (!object)
        return false;
    const QVariant echo = object->property("echoMode");
    return echo.isValid() && (echo.toInt() == passwordEcho || echo.toInt() == passwordEchoOnEdit);
}

// `length` mask characters: what the field shows of a password.
QString masked(const QObject *field, qsizetype length)
{
    const QString own = field->property("passwordCharacter").toString();
    return QString(length, own.isEmpty() ? QChar(0x25CF) : own.front());
}

bool isButton(const QObject *object) { return object && object->inherits("QQuickAbstractButton"); }

// Under the top route of its window's host.
bool covered(const QQuickItem *item)
{
    const QuickUiHost *host = item ? QuickUiHost::of(item->window()) : nullptr;
    return host && host->covers(item);
}

// The control a screen reader should take as focused: the window's focus
// item, or, while the focus waits in its route for a control that turned
// busy, that control (so the reader's focus never lands on the unnamed pane
// that holds it meanwhile).
const QQuickItem *accessibleFocus(const QQuickItem *item)
{
    const QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return nullptr;
    const QuickUiHost *host = QuickUiHost::of(window);
    const QQuickItem *focus = host ? host->accessibleFocus() : window->activeFocusItem();
    // A focus scope holding the focus itself (the root stack, a frame with no
    // title) is no control: nothing reads focused then.
    if (focus && !focus->activeFocusOnTab() && (focus->flags() & QQuickItem::ItemIsFocusScope)
        && focus->property("title").toString().isEmpty())
        return nullptr;
    return focus;
}

bool isTextField(const QObject *object)
{
    return object && (object->inherits("QQuickTextInput") || object->inherits("QQuickTextEdit"));
}

// Checked as a tool reads it: the item's `accessibleChecked` where it has
// one (a chip, a painted row), else a checkable button's own `checked`.
std::optional<bool> liveChecked(const QObject *item)
{
    if (const QVariant own = item->property("accessibleChecked"); own.isValid())
        return own.toBool();
    if (item->inherits("QQuickAbstractButton") && item->property("checkable").toBool())
        return item->property("checked").toBool();
    return std::nullopt;
}

// Set while StateEvents sends: its events are the settled ones.
bool ownEvent = false;

// A state change of `item` sent on the AT-SPI bus itself: Qt 6.4's bridge
// passes on only checked, active, enabled and focused changes. It goes out on
// the bridge's own connection (named "a11y" by Qt), so a tool finds the object
// at the path the bridge gave it; with no tool listening there is none.
void sendBusState(QQuickItem *item, const QString &state, bool on)
{
    const QDBusConnection bus(QStringLiteral("a11y"));
    QAccessibleInterface *iface = bus.isConnected() ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!iface)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(iface)),
                                   QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal << state << int(on) << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
    bus.send(signal);
}

// Sends the events Qt Quick 6.4 leaves out or sends too early for one item,
// as its properties change: checked (after every binding has settled, so the
// value sent is the new one, for the item that gained the state and the one
// that lost it) and enabled; busy and `accessibleExpanded`, which the bridge
// drops, on the bus itself; a new `accessibleValue`; and the text a text field
// gained or lost (Qt sends only a value change there, which the bridge drops),
// from which a screen reader echoes what is typed. A child of the item, made
// once.
class StateEvents : public QObject {
public:
    // The item's watcher, made if it has none yet.
    static StateEvents *ensure(QQuickItem *item)
    {
        if (!item)
            return nullptr;
        StateEvents *events = of(item);
        return events ? events : new StateEvents(item);
    }

    // Qt's own checked event comes while the bindings still change: ours
    // follows once they settled.
    void checkedLater()
    {
        if (m_checkedPending)
            return;
        m_checkedPending = true;
        QTimer::singleShot(0, this, [this] {
            m_checkedPending = false;
            sendState([](QAccessible::State &state) { state.checked = true; });
        });
    }

    // Signals are connected by their index to the slots `watch` numbers (the
    // item's properties are known only at run time), as QSignalSpy does.
    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < int(m_slots.size()))
            m_slots[size_t(id)](this);
        return id - int(m_slots.size());
    }

private:
    using Slot = void (*)(StateEvents *);

    // Not findChild: with no meta object of its own, any child would match.
    static StateEvents *of(const QObject *item)
    {
        for (QObject *child : item->children()) {
            if (auto *events = dynamic_cast<StateEvents *>(child))
                return events;
        }
        return nullptr;
    }

    // The watching starts on the next turn of the event loop, with the item
    // complete: a property declared where the item is used joins its meta
    // object after the item's own type made it (and maybe asked for its
    // interface already).
    explicit StateEvents(QQuickItem *item) : QObject(item), m_item(item)
    {
        QTimer::singleShot(0, this, [this] {
            if (m_item)
                watchAll(m_item);
        });
    }

    void watchAll(QQuickItem *item)
    {
        const bool ownChecked = watch("accessibleChecked", [](StateEvents *self) { self->checkedLater(); });
        if (!ownChecked && item->inherits("QQuickAbstractButton"))
            watch("checked", [](StateEvents *self) { self->checkedLater(); });
        watch("enabled",
              [](StateEvents *self) { self->sendState([](QAccessible::State &state) { state.disabled = true; }); });
        watch("busy", [](StateEvents *self) { self->sendOnBus("busy", "busy"); });
        watch("accessibleExpanded", [](StateEvents *self) { self->sendOnBus("accessibleExpanded", "expanded"); });
        if (isTextField(item)) {
            m_text = item->property("text").toString();
            watch("text", [](StateEvents *self) { self->textChanged(); });
        }
        m_value = item->property("accessibleValue");
        if (m_value.isValid())
            watch("accessibleValue", [](StateEvents *self) { self->valueChanged(); });
    }

    bool watch(const char *name, Slot slot)
    {
        const QMetaObject *meta = m_item->metaObject();
        const int index = meta->indexOfProperty(name);
        const QMetaMethod notify = index < 0 ? QMetaMethod() : meta->property(index).notifySignal();
        if (!notify.isValid())
            return false;
        const int slotIndex = QObject::staticMetaObject.methodCount() + int(m_slots.size());
        if (!QMetaObject::connect(m_item, notify.methodIndex(), this, slotIndex, Qt::DirectConnection))
            return false;
        m_slots.push_back(slot);
        return true;
    }

    template <typename Change>
    void sendState(Change change)
    {
        if (!m_item || !QAccessible::isActive())
            return;
        QAccessible::State changed;
        change(changed);
        QAccessibleStateChangeEvent event(m_item, changed);
        ownEvent = true;
        QAccessible::updateAccessibility(&event);
        ownEvent = false;
    }

    void sendOnBus(const char *property, const char *state)
    {
        if (m_item && QAccessible::isActive())
            sendBusState(m_item, QLatin1String(state), m_item->property(property).toBool());
    }

    // Its notifier may fire with the value unchanged (a progress in finer steps).
    void valueChanged()
    {
        const QVariant now = m_item->property("accessibleValue");
        if (now == std::exchange(m_value, now) || !QAccessible::isActive())
            return;
        QAccessibleValueChangeEvent event(m_item, now);
        QAccessible::updateAccessibility(&event);
    }

    // What the text gained and lost: the one changed run between the
    // unchanged start and end.
    void textChanged()
    {
        const QString now = m_item->property("text").toString();
        const QString before = std::exchange(m_text, now);
        if (!QAccessible::isActive() || now == before)
            return;
        qsizetype head = 0;
        while (head < now.size() && head < before.size() && now[head] == before[head])
            ++head;
        qsizetype tail = 0;
        while (tail < now.size() - head && tail < before.size() - head
               && now[now.size() - 1 - tail] == before[before.size() - 1 - tail])
            ++tail;
        const QString removed = before.mid(head, before.size() - head - tail);
        const QString inserted = now.mid(head, now.size() - head - tail);
        if (!removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(m_item, int(head), removed);
            QAccessible::updateAccessibility(&event);
        }
        if (!inserted.isEmpty()) {
            QAccessibleTextInsertEvent event(m_item, int(head), inserted);
            QAccessible::updateAccessibility(&event);
        }
    }

    QPointer<QQuickItem> m_item;
    QString m_text;
    QVariant m_value;
    bool m_checkedPending = false;
    std::vector<Slot> m_slots;
};

// The text of a password field as a tool may read it: the mask, one character
// per typed one, and no word or line boundaries inside it.
class MaskedText : public QAccessibleTextInterface {
public:
    MaskedText(const QQuickItem *field, QAccessibleTextInterface *inner) : m_field(field), m_inner(inner) {}

    void selection(int index, int *start, int *end) const override { m_inner->selection(index, start, end); }
    int selectionCount() const override { return m_inner->selectionCount(); }
    void addSelection(int start, int end) override { m_inner->addSelection(start, end); }
    void removeSelection(int index) override { m_inner->removeSelection(index); }
    void setSelection(int index, int start, int end) override { m_inner->setSelection(index, start, end); }
    int cursorPosition() const override { return m_inner->cursorPosition(); }
    void setCursorPosition(int position) override { m_inner->setCursorPosition(position); }
    int characterCount() const override { return m_inner->characterCount(); }
    QRect characterRect(int offset) const override { return m_inner->characterRect(offset); }
    int offsetAtPoint(const QPoint &point) const override { return m_inner->offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override { m_inner->scrollToSubstring(start, end); }
    QString attributes(int offset, int *start, int *end) const override
    {
        return m_inner->attributes(offset, start, end);
    }

    QString text(int start, int end) const override
    {
        const int count = characterCount();
        start = qBound(0, start, count);
        end = qBound(start, end, count);
        return masked(m_field, end - start);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return around(offset - 1, boundary, start, end, true);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return around(offset + 1, boundary, start, end, true);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return around(offset, boundary, start, end, false);
    }

private:
    // One mask character at `offset`; for any longer unit the whole mask (a
    // word boundary would tell where the password has its spaces), of which
    // there is none before or after.
    QString around(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end, bool beside) const
    {
        const int count = characterCount();
        if (boundary == QAccessible::CharBoundary && offset >= 0 && offset < count) {
            *start = offset;
            *end = offset + 1;
            return masked(m_field, 1);
        }
        if (boundary != QAccessible::CharBoundary && !beside) {
            *start = 0;
            *end = count;
            return masked(m_field, count);
        }
        *start = *end = -1;
        return {};
    }

    const QQuickItem *m_field;
    QAccessibleTextInterface *m_inner;
};

// Qt Quick's own interface of an item, with the states it leaves out added.
// The inner interface stays registered in Qt's cache (it is made by the
// nested query below) and is deleted with this one.
class StatefulItem : public QAccessibleInterface, public QAccessibleActionInterface, public QAccessibleValueInterface {
public:
    StatefulItem(QQuickItem *item, QAccessibleInterface *inner)
        : m_item(item), m_inner(inner), m_innerId(QAccessible::uniqueId(inner))
    {
    }

    ~StatefulItem() override
    {
        if (QAccessible::accessibleInterface(m_innerId) == m_inner)
            QAccessible::deleteAccessibleInterface(m_innerId);
    }

    bool isValid() const override { return m_item && m_inner->isValid(); }
    QObject *object() const override { return m_item; }
    QWindow *window() const override { return m_inner->window(); }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_inner->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_inner->parent(); }
    QAccessibleInterface *child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_inner->indexOfChild(child); }
    QString text(QAccessible::Text t) const override
    {
        const QString text = m_inner->text(t);
        if (t == QAccessible::Value && isPasswordField(m_item))
            return masked(m_item, text.size());
        if (t != QAccessible::Name || !text.isEmpty() || !m_item)
            return text;
        if (role() == QAccessible::ScrollBar)
            return ui_texts::scrollPosition.current();
        // Qt Quick clears a password field's name when a tool starts listening.
        return m_item->property("accessibleName").toString();
    }

    void setText(QAccessible::Text t, const QString &text) override { m_inner->setText(t, text); }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override
    {
        const QVariant own = m_item ? m_item->property("accessibleRole") : QVariant();
        return own.isValid() ? QAccessible::Role(own.toInt()) : m_inner->role();
    }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return m_inner->interface_cast(type) ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
        if (type == QAccessible::ValueInterface && m_item && m_item->property("accessibleValue").isValid())
            return static_cast<QAccessibleValueInterface *>(this);
        if (type == QAccessible::TextInterface && isPasswordField(m_item)) {
            auto *inner = static_cast<QAccessibleTextInterface *>(m_inner->interface_cast(type));
            if (!inner)
                return nullptr;
            if (!m_masked)
                m_masked = std::make_unique<MaskedText>(m_item, inner);
            return static_cast<QAccessibleTextInterface *>(m_masked.get());
        }
        return m_inner->interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = m_inner->state();
        if (!m_item)
            return state;
        if (!m_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        if (m_item->property("busy").toBool())
            state.busy = true;
        if (const std::optional<bool> checked = liveChecked(m_item)) {
            state.checkable = true;
            state.checked = *checked;
        }
        if (const QVariant expanded = m_item->property("accessibleExpanded"); expanded.isValid()) {
            state.expandable = true;
            state.expanded = expanded.toBool();
            state.collapsed = !state.expanded;
        }
        // Only the control that has the focus: a focus scope around it (the
        // root stack, a route's frame) has the active focus too, and would
        // read as focused beside it.
        const bool focused = accessibleFocus(m_item) == m_item;
        state.focused = focused;
        if (focused)
            state.focusable = true;
        if (isPasswordField(m_item))
            state.passwordEdit = true;
        // A text or a picture is read, never focused; a scroll bar moves with
        // its view and is no stop of its own.
        switch (role()) {
        case QAccessible::StaticText:
        case QAccessible::Graphic:
        case QAccessible::Indicator:
        case QAccessible::ScrollBar: state.focusable = m_item->activeFocusOnTab(); break;
        default: break;
        }
        if (covered(m_item)) {
            state.invisible = true;
            state.focusable = false;
        }
        return state;
    }

    // The inner actions, each once ("Press" comes from the role and again
    // from an Accessible.onPressAction handler); none while covered.
    QStringList actionNames() const override
    {
        if (covered(m_item))
            return {};
        QStringList names = innerActions()->actionNames();
        names.removeDuplicates();
        return names;
    }

    void doAction(const QString &name) override
    {
        if (!m_item || covered(m_item) || !actionNames().contains(name))
            return;
        const bool press = name == pressAction();
        if (isButton(m_item) && (press || name == toggleAction())) {
            // Qt Quick 6.4 presses no AbstractButton for a tool: act as a tap does.
            if (!m_item->isEnabled())
                return;
            if (m_item->metaObject()->indexOfMethod("activate()") >= 0) {
                QMetaObject::invokeMethod(m_item, "activate");
                return;
            }
            if (m_item->property("checkable").toBool()) {
                QMetaObject::invokeMethod(m_item, "toggle");
                QMetaObject::invokeMethod(m_item, "toggled");
            }
            QMetaObject::invokeMethod(m_item, "clicked");
            return;
        }
        innerActions()->doAction(name);
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        return innerActions()->keyBindingsForAction(name);
    }

    // An item's own value, 0 to 100 (Qt Quick 6.4 gives an item of the
    // progress bar role none); read only.
    QVariant currentValue() const override { return m_item ? m_item->property("accessibleValue") : QVariant(0); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QAccessibleActionInterface *innerActions() const
    {
        return static_cast<QAccessibleActionInterface *>(m_inner->interface_cast(QAccessible::ActionInterface));
    }

    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
    std::unique_ptr<MaskedText> m_masked;
};

bool nestedQuery = false;

QAccessibleInterface *statefulItemFactory(const QString &className, QObject *object)
{
    // Once per object, for its own class (the query walks up the class chain).
    if (nestedQuery || !object || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return nullptr;
    nestedQuery = true;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    nestedQuery = false;
    StateEvents::ensure(item);
    return inner ? new StatefulItem(item, inner) : nullptr;
}

void renewInterfaces(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    StateEvents::ensure(item);
    if (iface && !dynamic_cast<StatefulItem *>(iface)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        QAccessible::queryAccessibleInterface(item);
    }
    for (QQuickItem *child : item->childItems())
        renewInterfaces(child);
}

// What goes on to the platform's bridge (the AT-SPI bus): the text events of
// a password field with the mask in place of what was typed (the bridge sends
// them as they are), the text fields' value changes not at all (their text
// events stand for them), checked changes once settled, and a focus event
// only for the control a tool should take as focused.
QAccessible::UpdateHandler nextHandler = nullptr;
void filterEvent(QAccessibleEvent *event);

void deliver(QAccessibleEvent *event)
{
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    // To the platform's bridge: Qt's own delivery, with no handler installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(filterEvent);
}

void deliverMasked(QAccessibleEvent *event, QObject *field)
{
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent mask(field, inserted->changePosition(),
                                        masked(field, inserted->textInserted().size()));
        deliver(&mask);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent mask(field, removed->changePosition(), masked(field, removed->textRemoved().size()));
        deliver(&mask);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent mask(field, updated->changePosition(), masked(field, updated->textRemoved().size()),
                                        masked(field, updated->textInserted().size()));
        deliver(&mask);
        return;
    }
    case QAccessible::ValueChanged: return; // the value is the text
    default: deliver(event); return;
    }
}

// Whether `item` is in its window's tree: an item taken apart (its ancestors
// unparented one by one as they are deleted) is not.
bool inWindowTree(const QQuickItem *item)
{
    const QQuickWindow *window = item->window();
    while (item->parentItem())
        item = item->parentItem();
    return window && item == window->contentItem();
}

void filterEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    QObject *object = iface ? iface->object() : event->object();
    auto *item = qobject_cast<QQuickItem *>(object);
    switch (event->type()) {
    case QAccessible::ObjectCreated: StateEvents::ensure(item); break;
    case QAccessible::ObjectShow:
        // Outside a window's tree: a screen being made (placed in its frame
        // next) or taken apart (as it is deleted an item of a hidden box shows
        // again for a moment, and a screen reader would speak a notification
        // gone). Sent once it is placed, if it is there and still shows.
        if (item && !inWindowTree(item)) {
            QTimer::singleShot(0, item, [item] {
                if (!inWindowTree(item) || !item->isVisible())
                    return;
                QAccessibleEvent shown(item, QAccessible::ObjectShow);
                QAccessible::updateAccessibility(&shown);
            });
            return;
        }
        break;
    case QAccessible::Focus:
        // Qt names the nearest accessible item around whatever took the
        // focus: for a focus scope that holds it, the unnamed pane around it.
        if (item && item->window() && accessibleFocus(item) != item)
            return;
        break;
    case QAccessible::StateChanged:
        if (!ownEvent && item && static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked
            && liveChecked(item)) {
            StateEvents::ensure(item)->checkedLater();
            return;
        }
        break;
    case QAccessible::ValueChanged:
        if (isTextField(object)) {
            StateEvents::ensure(item);
            return;
        }
        break;
    default: break;
    }
    if (isPasswordField(object)) {
        deliverMasked(event, object);
        return;
    }
    deliver(event);
}

} // namespace

void AccessibleStates::describe(QQuickItem *item, int role, const QString &name) const
{
    if (!item)
        return;
    item->setProperty("accessibleRole", role);
    item->setProperty("accessibleName", name);
}

void installAccessibleStates(QQuickItem *root)
{
    // Qt Quick installs its factory once its module is loaded; the last one
    // installed is asked first, so ours goes after it.
    static const bool installed = [] {
        QAccessible::installFactory(statefulItemFactory);
        return true;
    }();
    (void)installed;
    // On top of whatever handler is installed now (a test's recorder).
    if (const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(filterEvent);
        previous != filterEvent)
        nextHandler = previous;
    if (root)
        renewInterfaces(root);
}

} // namespace tavin
