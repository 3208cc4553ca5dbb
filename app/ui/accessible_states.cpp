#include "ui/accessible_states.h"

#include "ui/quick_ui_host.h"
#include "ui/ui_texts.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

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
class StatefulItem : public QAccessibleInterface, public QAccessibleActionInterface {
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
        if (const QVariant checked = m_item->property("accessibleChecked"); checked.isValid()) {
            state.checkable = true;
            state.checked = checked.toBool();
        }
        if (isPasswordField(m_item))
            state.passwordEdit = true;
        // A text or a picture is read, never focused.
        switch (role()) {
        case QAccessible::StaticText:
        case QAccessible::Graphic:
        case QAccessible::Indicator: state.focusable = m_item->activeFocusOnTab(); break;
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
    return inner ? new StatefulItem(item, inner) : nullptr;
}

void renewInterfaces(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    if (iface && !dynamic_cast<StatefulItem *>(iface)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        QAccessible::queryAccessibleInterface(item);
    }
    for (QQuickItem *child : item->childItems())
        renewInterfaces(child);
}

// The text events of a password field carry what was typed (the bridge
// sends them on the bus as they are): they go on with the mask in its place.
QAccessible::UpdateHandler nextHandler = nullptr;

void maskPasswordEvents(QAccessibleEvent *event);

void deliver(QAccessibleEvent *event)
{
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    // To the platform's bridge: Qt's own delivery, with no handler installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(maskPasswordEvents);
}

void maskPasswordEvents(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    QObject *field = iface ? iface->object() : event->object();
    if (!isPasswordField(field)) {
        deliver(event);
        return;
    }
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

} // namespace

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
    if (const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(maskPasswordEvents);
        previous != maskPasswordEvents)
        nextHandler = previous;
    if (root)
        renewInterfaces(root);
}

} // namespace tavin
