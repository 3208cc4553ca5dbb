#pragma once

// How a message reaches a screen reader: an `Announcer` in the box that
// shows the text hands it to its window's one `AnnouncementNode`, which
// NavigationHost holds outside every route. Orca speaks a notification with
// the context of the top level around it, and a dialog there (a sheet, a
// dialog route, a full-screen dialog page) is read out whole, with all its
// labels, before the message: under the node the top level is the window,
// and only "notification <text>" is heard.
//
// Each message is a notification node of its own under the node, named by
// the text and shown once placed, so a reader that reads the name late still
// reads that message's text; a newer message hides the older ones, and only
// the last few are kept.
//
// An Announcer hands its text on once it and its box are complete, placed in
// their window's tree (not a screen being made or taken apart), `active`, not
// empty, shown, and the text has held for `settleInterval` (a burst of
// changes is heard as its last text once). Each text is handed on once while
// it stays on screen: a box that hides and shows it again, or a new text, is
// a new message; a screen covered by a page and shown again still shows its
// messages, which are not heard again.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QQmlComponent;

namespace tavin {

class AnnouncementNode : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The window's screens: the root stack and the layer of route frames,
    // which hide under a page.
    Q_PROPERTY(QQuickItem *rootStack MEMBER m_rootStack NOTIFY screensChanged)
    Q_PROPERTY(QQuickItem *routeLayer MEMBER m_routeLayer NOTIFY screensChanged)

public:
    explicit AnnouncementNode(QQuickItem *parent = nullptr);
    ~AnnouncementNode() override;

    // The node of `window`, or null.
    static AnnouncementNode *of(const QQuickWindow *window);

    // Shows `text` as a new notification.
    void announce(const QString &text);
    // Whether `item` is hidden with its screen (a page covers the root stack
    // or its route's frame), not by anything inside it.
    bool hiddenWithScreen(const QQuickItem *item) const;

signals:
    void screensChanged();

private:
    void show(QQuickItem *message);

    QQuickItem *m_rootStack = nullptr;
    QQuickItem *m_routeLayer = nullptr;
    QQmlComponent *m_message = nullptr;
    std::vector<QPointer<QQuickItem>> m_shown;
};

class Announcer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The message as shown; never a password or any other secret.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Off while the message is not current (a box kept for its layout).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The text has held for `settleInterval`, counted from when the item and
    // those around it are complete.
    Q_PROPERTY(bool settled READ settled NOTIFY settledChanged)
    Q_PROPERTY(int settleInterval READ settleInterval CONSTANT)

public:
    explicit Announcer(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool settled() const { return m_settled; }
    int settleInterval() const { return 100; }

signals:
    void textChanged();
    void activeChanged();
    void settledChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    // Decides on the next turn of the event loop, once the bindings and
    // parents of this turn have settled.
    void decideLater();
    void decide();

    QString m_text;
    bool m_active = true;
    bool m_settled = false;
    bool m_deciding = false;
    // The text handed on, while it stays on screen.
    QString m_heard;
    QTimer m_settle;
};

} // namespace tavin
