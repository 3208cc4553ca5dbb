#pragma once

// Checks on a Qt Quick item tree in a window test.

#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

namespace tavin::test {

// Every visible label below `item` shows its whole text (nothing elided).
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

} // namespace tavin::test
