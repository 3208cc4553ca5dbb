/*
 * Works out what accessibility code needs to know about an object from its Qt class name, its
 * properties and its window's QuickUiHost, keeping no state. The classes are matched by name
 * through inherits().
 */
#include "ui/accessible_traits.h"

#include "ui/quick_ui_host.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

namespace tavin::accessible {

namespace {

// TextInput.Password and TextInput.PasswordEchoOnEdit.
constexpr int passwordEcho = 2;
constexpr int passwordEchoOnEdit = 3;

} // namespace

bool isPasswordField(const QObject *object)
{
    if (!object)
        return false;
    const QVariant echo = object->property("echoMode");
    return echo.isValid() && (echo.toInt() == passwordEcho || echo.toInt() == passwordEchoOnEdit);
}

QString masked(const QObject *field, qsizetype length)
{
    // Needs a non-null field. Only the first UTF-16 unit of passwordCharacter is used, so the mask
    // is `length` units long and text event offsets still fit it.
    const QString own = field->property("passwordCharacter").toString();
    return QString(length, own.isEmpty() ? QChar(0x25CF) : own.front());
}

bool isButton(const QObject *object) { return object && object->inherits("QQuickAbstractButton"); }

bool isTextField(const QObject *object)
{
    return object && (object->inherits("QQuickTextInput") || object->inherits("QQuickTextEdit"));
}

bool isSingleLineField(const QObject *object) { return object && object->inherits("QQuickTextInput"); }

bool covered(const QQuickItem *item)
{
    const QuickUiHost *host = item ? QuickUiHost::of(item->window()) : nullptr;
    return host && host->covers(item);
}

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

std::optional<bool> liveChecked(const QObject *item)
{
    // An item's own accessibleChecked wins even when it is false; an invalid value falls through
    // to the button test.
    if (const QVariant own = item->property("accessibleChecked"); own.isValid())
        return own.toBool();
    if (item->inherits("QQuickAbstractButton") && item->property("checkable").toBool())
        return item->property("checked").toBool();
    // No value means no checked state at all, unlike false: UpdateFilter tests for a value, so an
    // unchecked button counts there too.
    return std::nullopt;
}

bool inWindowTree(const QQuickItem *item)
{
    // Read before the walk, which moves `item` up to its topmost ancestor; that is the content
    // item only while the chain is whole.
    const QQuickWindow *window = item->window();
    while (item->parentItem())
        item = item->parentItem();
    return window && item == window->contentItem();
}

} // namespace tavin::accessible
