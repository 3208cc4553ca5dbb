#pragma once

// The texts a screen shows, for comparing a screen after a live language
// switch with the same screen started in that language.

#include "common/layout_settles.h"

#include <QQuickItem>
#include <QStringList>
#include <QTest>

namespace tavin::test {

// Every non-empty text, placeholder and title of the visible items under
// `item` (but for the messages already spoken), in tree order, each prefixed by its item's object name when it has one.
inline void collectShownTexts(QQuickItem *item, QStringList &out)
{
    // The window's announcement node draws nothing: its messages are what was
    // spoken, each in the language of its time.
    if (!item->isVisible() || item->inherits("tavin::AnnouncementNode"))
        return;
    for (const char *name : {"text", "placeholderText", "title", "subtitle"}) {
        const QVariant value = item->property(name);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            out << item->objectName() + QLatin1Char('=') + value.toString();
    }
    for (QQuickItem *child : item->childItems())
        collectShownTexts(child, out);
}

inline QStringList shownTexts(QQuickItem *item)
{
    QStringList out;
    if (item)
        collectShownTexts(item, out);
    return out;
}

// The shown texts once they hold still over two drawn frames (a loaded
// machine may still be swapping texts or loading a view), within `limitMs`;
// the last read if they never do.
inline QStringList settledShownTexts(QQuickItem *item, int limitMs = 15000)
{
    if (item->window())
        holdsStill(
            item->window(), [item] { return shownTexts(item); }, limitMs);
    return shownTexts(item);
}

} // namespace tavin::test
