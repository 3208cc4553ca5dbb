#pragma once

// Checks over a Qt Quick item tree for window tests.

#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

namespace tavin::test {

// Every visible label under `item` shows its whole text.
inline void expectNothingCut(QQuickItem *item, const QString &where)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->metaObject()->indexOfProperty("truncated") >= 0) {
            EXPECT_FALSE(child->property("truncated").toBool())
                << where.toStdString() << ": " << child->property("text").toString().toStdString();
        }
        expectNothingCut(child, where);
    }
}

// The first item of that object name in the item tree (route contents are
// items of the host's layer, not QObject children of the root).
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

// A ListView holds `count` rows and its last one is made and wholly in view.
inline bool lastRowInView(QQuickItem *list, int count)
{
    if (list->property("count").toInt() != count)
        return false;
    QQuickItem *last = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last), Q_ARG(int, count - 1));
    if (!last)
        return false;
    const qreal top = list->property("contentY").toReal();
    return last->y() >= top && last->y() + last->height() <= top + list->height() + 1;
}

} // namespace tavin::test
