#pragma once

// Whether a window's announcements have settled: an Announcer (Tavin.Ui)
// shows a new text, so a screen reader speaks it, only once the text has held
// a moment. A test that reads what a screen shows or says waits for this, not
// for a fixed time.

#include <QQuickItem>
#include <QTest>

#include <algorithm>

namespace tavin::test {

// Whether an Announcer under `item` still waits for its text to settle.
inline bool announcementPending(const QQuickItem *item)
{
    if (item->metaObject()->indexOfProperty("settleInterval") >= 0 && !item->property("settled").toBool())
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), announcementPending);
}

// Waits until no Announcer under `item` is pending (the event loop runs meanwhile).
inline bool announcementsSettle(const QQuickItem *item, int limitMs = 15000)
{
    return QTest::qWaitFor([&] { return !announcementPending(item); }, limitMs);
}

} // namespace tavin::test
