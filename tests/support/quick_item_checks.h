#pragma once

// Checks on the item tree of a Qt Quick window test.

#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

namespace tavin::test {

// Every visible label below `item` shows its whole text.
inline void expectNothingCut(QQuickItem *item, const QString &where)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->metaObject()->indexOfProperty("truncated") >= 0)
            EXPECT_FALSE(child->property("truncated").toBool())
                << where.toStdString() << ": " << child->property("text").toString().toStdString();
        expectNothingCut(child, where);
    }
}

// The first item named `name` in the visual tree below `item` (route items
// belong to the host's layer, not to the QObject tree of the root).
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace tavin::test
