#pragma once

// Pixel checks of the Tavin.Ui controls in window tests: the keyboard-focus
// ring and the opaque language menu.

#include "settings/theme_palette.h"
#include "common/quick_item_checks.h"

#include <QImage>
#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

namespace tavin::test {

// The control's FocusRing (objectName "focusRing"), searched in its item tree.
inline QQuickItem *focusRingOf(QQuickItem *control)
{
    for (QQuickItem *child : control->childItems()) {
        if (QQuickItem *found = findItem(child, QStringLiteral("focusRing")))
            return found;
    }
    return nullptr;
}

// The ring is shown and painted: the ring colour on the control's start edge.
inline void expectFocusRingShown(const QImage &shot, QQuickItem *control, const QString &where)
{
    QQuickItem *ring = focusRingOf(control);
    ASSERT_NE(ring, nullptr) << where.toStdString() << ": " << control->objectName().toStdString();
    EXPECT_TRUE(ring->isVisible()) << where.toStdString() << ": " << control->objectName().toStdString();
    const QPointF at = ring->mapToScene(QPointF(1, ring->height() / 2));
    EXPECT_EQ(shot.pixelColor(at.toPoint()).rgb(), ThemePalette::focusRing().rgb())
        << where.toStdString() << ": " << control->objectName().toStdString();
}

// A language menu makes its rows as it opens and places them on its next
// layout pass: true once every row is shown below the one before.
inline bool menuRowsLaidOut(QQuickItem *menuContent)
{
    qreal above = -1;
    int rows = 0;
    for (QQuickItem *entry : menuContent->childItems()) {
        if (!entry->objectName().startsWith(QLatin1String("languageMenuEntry")))
            continue;
        if (!entry->isVisible() || entry->y() <= above)
            return false;
        above = entry->y();
        ++rows;
    }
    return rows > 0;
}

// Every entry of an open language menu lies on the menu's own opaque fill:
// strips at both ends of each entry (where no text is) show that colour only.
inline void expectOpaqueMenu(const QImage &shot, QQuickItem *menuContent, const QString &where)
{
    int entries = 0;
    for (QQuickItem *entry : menuContent->childItems()) {
        if (!entry->objectName().startsWith(QLatin1String("languageMenuEntry")))
            continue;
        ++entries;
        for (qreal x : {3.0, 6.0, entry->width() - 6, entry->width() - 3}) {
            for (qreal y = 8; y < entry->height() - 8; y += 3) {
                const QPoint at = entry->mapToScene(QPointF(x, y)).toPoint();
                ASSERT_EQ(shot.pixelColor(at).rgb(), ThemePalette::surfaceContainerHigh().rgb())
                    << where.toStdString() << ": entry " << entries << " at " << at.x() << "," << at.y();
            }
        }
    }
    EXPECT_EQ(entries, 5) << where.toStdString();
}

} // namespace tavin::test
