#include "ui/announcement_node.h"

#include "ui/accessible_traits.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>
#include <utility>

namespace tavin {

namespace {

// Kept so that a reader behind by a few messages still finds each one.
constexpr size_t kKeptMessages = 4;

std::vector<AnnouncementNode *> &liveNodes()
{
    static std::vector<AnnouncementNode *> nodes;
    return nodes;
}

} // namespace

AnnouncementNode::AnnouncementNode(QQuickItem *parent) : QQuickItem(parent) { liveNodes().push_back(this); }

AnnouncementNode::~AnnouncementNode()
{
    auto &nodes = liveNodes();
    nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
}

AnnouncementNode *AnnouncementNode::of(const QQuickWindow *window)
{
    if (!window)
        return nullptr;
    for (AnnouncementNode *node : liveNodes())
        if (node->window() == window)
            return node;
    return nullptr;
}

void AnnouncementNode::announce(const QString &text)
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine || text.isEmpty())
        return;
    if (!m_message) {
        m_message = new QQmlComponent(engine, this);
        m_message->setData("import QtQuick\n"
                           "Item {\n"
                           "    required property string text\n"
                           "    visible: false\n"
                           "    Accessible.role: Accessible.Notification\n"
                           "    Accessible.name: text\n"
                           "}\n",
                           QUrl());
    }
    auto *message = qobject_cast<QQuickItem *>(
        m_message->createWithInitialProperties({{QStringLiteral("text"), text}}, qmlContext(this)));
    if (!message) {
        qWarning() << "AnnouncementNode:" << m_message->errorString();
        return;
    }
    message->setParent(this);
    message->setParentItem(this);
    // Shown on the next turn, once the bridge knows the new node: a screen
    // reader speaks a notification as it becomes visible.
    QTimer::singleShot(0, message, [this, message] { show(message); });
}

void AnnouncementNode::show(QQuickItem *message)
{
    m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), nullptr), m_shown.end());
    for (const QPointer<QQuickItem> &older : m_shown)
        older->setVisible(false);
    message->setVisible(true);
    m_shown.emplace_back(message);
    while (m_shown.size() > kKeptMessages) {
        delete m_shown.front().data();
        m_shown.erase(m_shown.begin());
    }
}

bool AnnouncementNode::hiddenWithScreen(const QQuickItem *item) const
{
    // The outermost hidden item around `item` is the one that hides it.
    const QQuickItem *hider = nullptr;
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (!at->isVisible())
            hider = at;
    if (!hider)
        return false;
    return hider == m_rootStack || (m_routeLayer && hider->parentItem() == m_routeLayer);
}

Announcer::Announcer(QQuickItem *parent) : QQuickItem(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleInterval());
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_settled = true;
        emit settledChanged();
        decide();
    });
}

void Announcer::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    if (std::exchange(m_settled, false))
        emit settledChanged();
    if (isComponentComplete())
        m_settle.start();
}

void Announcer::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    decideLater();
}

void Announcer::componentComplete()
{
    QQuickItem::componentComplete();
    m_settle.start();
}

void Announcer::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged || change == ItemParentHasChanged || change == ItemSceneChange)
        decideLater();
}

void Announcer::decideLater()
{
    if (std::exchange(m_deciding, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_deciding = false;
        decide();
    });
}

void Announcer::decide()
{
    // A text still settling is decided once it has held.
    if (!m_settled || !isComponentComplete())
        return;
    AnnouncementNode *node = AnnouncementNode::of(window());
    // Not a screen being made (placed in its frame next) or taken apart (as
    // it is deleted, a hidden box's items show again for a moment).
    if (!accessible::inWindowTree(this) || !node)
        return;
    if (!isVisible() || !m_active || m_text.isEmpty()) {
        // Gone with its box, or no longer current: new when it shows again.
        // Under a page it is still on its screen.
        if (isVisible() || !node->hiddenWithScreen(this))
            m_heard.clear();
        return;
    }
    if (m_text == m_heard)
        return;
    m_heard = m_text;
    node->announce(m_text);
}

} // namespace tavin
