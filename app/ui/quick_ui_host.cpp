/*
 * Holds the open routes, the waiting snacks and the banner of one window and gives QML their state
 * through change signals. open() looks a name up in the registry, builds a frame and its content
 * from two QML components and appends them to m_routes, whose last entry is the top route.
 * Closing, dismissing and popping all meet in finish(), which removes the entry, moves the focus
 * on and completes the result that the caller's handle shares. A name has to be registered and a
 * route layer with a QML engine set before open() can show anything.
 */
#include "ui/quick_ui_host.h"

#include "core/logger.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>

#include <algorithm>

namespace tavin {

namespace {

// Built on the first call, so registering from another file's static initialiser does not depend
// on initialisation order.
QHash<QString, QUrl> &routeRegistry()
{
    static QHash<QString, QUrl> registry;
    return registry;
}

const QUrl routeFrameUrl{QStringLiteral("qrc:/qt/qml/Tavin/Ui/RouteFrame.qml")};

// The frame receives its kind as a plain int, so these numbers have to agree with the ones its QML
// tests for. The return after the switch treats a value outside the enumerators as a page.
int kindNumber(RouteKind kind)
{
    switch (kind) {
    case RouteKind::page: return 0;
    case RouteKind::sheet: return 1;
    case RouteKind::dialog: return 2;
    }
    return 0;
}

// The live hosts, for of(): the windows' accessible items ask theirs.
std::vector<QuickUiHost *> &liveHosts()
{
    // The pointers own nothing: a host enters itself in its constructor and takes itself out first
    // thing in its destructor.
    static std::vector<QuickUiHost *> hosts;
    return hosts;
}

} // namespace

// Registering a name again replaces its URL; routes already open keep the items they were built
// from.
void registerRoute(const QString &name, const QUrl &component) { routeRegistry().insert(name, component); }

std::optional<QUrl> registeredRoute(const QString &name)
{
    const auto it = routeRegistry().constFind(name);
    if (it == routeRegistry().constEnd())
        return std::nullopt;
    return *it;
}

RouteContext::RouteContext(QuickUiHost *host, quint64 id, QString name, RouteOptions options, QObject *parent)
    : QObject(parent), m_host(host), m_id(id), m_name(std::move(name)), m_options(options)
{
}

void RouteContext::close(const QVariant &value)
{
    // QML may still hold the context when the host has gone; the QPointer is null then and the
    // call does nothing.
    if (m_host)
        m_host->closeRoute(m_id, value);
}

void RouteContext::dismiss()
{
    if (m_host)
        m_host->dismissRoute(m_id);
}

void RouteContext::setDismissible(bool dismissible)
{
    if (m_options.dismissible == dismissible)
        return;
    m_options.dismissible = dismissible;
    emit dismissibleChanged();
}

QuickUiHost::QuickUiHost(QObject *parent) : QObject(parent)
{
    m_snackTimer.setSingleShot(true);
    connect(&m_snackTimer, &QTimer::timeout, this, &QuickUiHost::hideSnack);
    liveHosts().push_back(this);
}

QuickUiHost::~QuickUiHost()
{
    std::erase(liveHosts(), this);
    // Teardown: every open route counts as dismissed.
    auto routes = std::move(m_routes);
    // The list is emptied before the loop, so code run by a frame's deletion or by a completed
    // result finds no open route here.
    m_routes.clear();
    for (Route &route : routes) {
        // A frame may already have been deleted with the layer. Its result is completed all the
        // same, or whoever awaits it would wait forever.
        if (route.frame)
            delete route.frame.data();
        route.result->complete(RouteResult{});
    }
}

void QuickUiHost::setRouteLayer(QQuickItem *layer)
{
    if (m_layer == layer)
        return;
    m_layer = layer;
    m_focus.attach(layer);
    emit routeLayerChanged();
}

bool QuickUiHost::ready() const { return m_layer && qmlEngine(m_layer); }

int QuickUiHost::indexOf(quint64 id) const
{
    for (int i = 0; i < int(m_routes.size()); ++i) {
        if (m_routes[i].id == id)
            return i;
    }
    return -1;
}

RouteHandle QuickUiHost::open(const QString &name, const QVariantMap &properties, const RouteOptions &options)
{
    // Ids start at 1 and are used up by failed opens too. 0 stays free to mean "no route", as in
    // topRouteId() and routeIdOf().
    const quint64 id = m_nextId++;
    RouteHandle handle(id, SharedResult<RouteResult>::create());
    const std::optional<QUrl> url = registeredRoute(name);
    // Each failure below returns a handle whose result is already complete and empty, so a caller
    // that awaits it goes on as after a dismissal.
    if (!url || !ready()) {
        logLine(QStringLiteral("⚠️ Route not shown: ") + name
                + (url ? QStringLiteral(" (no window)") : QStringLiteral(" (unknown)")));
        handle.sharedResult()->complete(RouteResult{});
        return handle;
    }

    // The control that was pressed, also when it turned busy (and let the focus go) before this.
    const QPointer<QQuickItem> opener = m_focus.accessibleFocus();
    QQmlEngine *engine = qmlEngine(m_layer);
    QQmlComponent frameComponent(engine, routeFrameUrl);
    QQmlComponent contentComponent(engine, *url);
    if (frameComponent.isError() || contentComponent.isError()) {
        logLine(QStringLiteral("⚠️ Route could not be built: ") + name + QStringLiteral(": ")
                + frameComponent.errorString() + contentComponent.errorString());
        handle.sharedResult()->complete(RouteResult{});
        return handle;
    }

    // Without a parent until the frame is complete, so the failure path just below has to delete
    // it by hand.
    auto *context = new RouteContext(this, id, name, options, nullptr);
    // Creation is split in two: what is set between beginCreate() and completeCreate() is in place
    // before the first bindings and Component.onCompleted run.
    QObject *frameObject = frameComponent.beginCreate(qmlContext(m_layer));
    auto *frame = qobject_cast<QQuickItem *>(frameObject);
    if (!frame) {
        delete frameObject;
        delete context;
        handle.sharedResult()->complete(RouteResult{});
        return handle;
    }
    frame->setProperty("kind", kindNumber(options.kind));
    frame->setProperty("heightFraction", options.heightFraction);
    frame->setProperty("maxHeightFraction", options.maxHeightFraction);
    frame->setProperty("minHeightFraction", options.minHeightFraction);
    frame->setProperty("route", QVariant::fromValue<QObject *>(context));
    frame->setProperty("host", QVariant::fromValue<QObject *>(this));
    frame->setParentItem(m_layer);
    // The counter is not lowered when a route closes: with frames at 1 and 2 open and 2 closed,
    // the next one gets 3 and still lies on top.
    frame->setZ(m_nextZ++);
    frameComponent.completeCreate();
    // The frame owns the context from here on, which is why the next failure path deletes the
    // frame alone.
    context->setParent(frame);

    QObject *contentObject = contentComponent.beginCreate(qmlContext(m_layer));
    auto *content = qobject_cast<QQuickItem *>(contentObject);
    if (!content) {
        delete contentObject;
        delete frame;
        handle.sharedResult()->complete(RouteResult{});
        return handle;
    }
    // Checked first because setProperty() on an undeclared name would quietly add a dynamic
    // property that no binding sees.
    if (content->metaObject()->indexOfProperty("route") >= 0)
        content->setProperty("route", QVariant::fromValue<QObject *>(context));
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (!QQmlProperty::write(content, it.key(), it.value()))
            logLine(QStringLiteral("⚠️ Route ") + name + QStringLiteral(" has no property ") + it.key());
    }
    // This parent settles ownership only: the content is deleted with its frame. The frame is
    // handed the item through its `content` property below.
    content->setParent(frame);
    contentComponent.completeCreate();
    frame->setProperty("content", QVariant::fromValue<QObject *>(content));
    // The frame is the route's node for assistive tools, named by the content's `title`.
    if (const QQmlProperty title(content, QStringLiteral("title")); title.isValid()) {
        frame->setProperty("title", title.read());
        title.connectNotifySignal(this, SLOT(routeTitleChanged()));
    }

    // The entry has to be in the list before the focus is told: RouteFocus asks topFrame() for its
    // scope and must get this frame.
    m_routes.push_back(Route{id, name, options, handle.sharedResult(), frame, content, context});
    removeWithOwner(handle, options, context);
    hideCoveredRoutes();
    emit routesChanged();
    m_focus.routeOpened(id, frame, opener);
    return handle;
}

void QuickUiHost::finish(quint64 id, RouteResult value)
{
    // An id that is no longer listed is ignored, so when a route is closed twice only the first
    // value counts.
    const int index = indexOf(id);
    if (index < 0)
        return;
    const bool wasTop = index == int(m_routes.size()) - 1;
    // Moved out before the signals and focus changes below, which may open or close other routes
    // and so shift indices and invalidate references.
    Route route = std::move(m_routes[size_t(index)]);
    m_routes.erase(m_routes.begin() + index);
    // Has to come before routeClosed(): closing a page shows the routes it covered again, and the
    // focus goes back only to an opener that is visible.
    hideCoveredRoutes();
    emit routesChanged();
    // The focus leaves the frame and moves on while it still shows: it never
    // rests on a closing route (hidden, it would have no name left to say).
    if (route.frame)
        route.frame->setFocus(false);
    m_focus.routeClosed(id, wasTop);
    if (route.frame) {
        route.frame->setVisible(false);
        route.frame->setParentItem(nullptr);
        // Out of the scene, it is deleted at the next turn of the loop (the
        // close may come from one of its own handlers), and at the latest with
        // the layer, before the engine its content's bindings use.
        route.frame->setParent(m_layer);
        route.frame->deleteLater();
    }
    // Completed last, when the list, visibility and focus are settled, since the code that awaits
    // it may open the next route.
    route.result->complete(std::move(value));
}

void QuickUiHost::close(const RouteHandle &route, const QVariant &value)
{
    if (!route.isRoot())
        finish(route.id(), RouteResult(value));
}

void QuickUiHost::removeRoute(const RouteHandle &route)
{
    if (!route.isRoot())
        finish(route.id(), std::nullopt);
}

void QuickUiHost::setDismissible(const RouteHandle &route, bool dismissible)
{
    const int index = indexOf(route.id());
    if (index < 0)
        return;
    // The flag is kept twice: escapePressed() reads the entry's copy, while the content sees the
    // context's copy and its change signal.
    Route &entry = m_routes[size_t(index)];
    entry.options.dismissible = dismissible;
    if (entry.context)
        entry.context->setDismissible(dismissible);
}

void QuickUiHost::deleteWithRoute(const RouteHandle &route, QObject *object)
{
    if (!object)
        return;
    const int index = indexOf(route.id());
    if (index >= 0 && m_routes[size_t(index)].frame) {
        // A child of the frame after its content: the content's bindings are
        // gone before the object is deleted, whenever the frame's deferred
        // deletion runs.
        object->setParent(m_routes[size_t(index)].frame);
        return;
    }
    // The route has closed already or its frame is gone, so nothing is left to own the object.
    object->deleteLater();
}

void QuickUiHost::closeRoute(quint64 id, const QVariant &value) { finish(id, RouteResult(value)); }

void QuickUiHost::dismissRoute(quint64 id) { finish(id, std::nullopt); }

void QuickUiHost::pop()
{
    if (!m_routes.empty())
        finish(m_routes.back().id, std::nullopt);
}

void QuickUiHost::clearToRoot()
{
    // The back is read anew each round because finish() emits signals that may change the list.
    // Going from the top down, each route closes as the top one.
    while (!m_routes.empty())
        finish(m_routes.back().id, std::nullopt);
}

bool QuickUiHost::pageOpen() const
{
    return std::any_of(m_routes.cbegin(), m_routes.cend(),
                       [](const Route &route) { return route.options.kind == RouteKind::page; });
}

void QuickUiHost::hideCoveredRoutes()
{
    // Walks from the top down and sets the flag after each frame, so a page itself stays visible.
    // With page, sheet, page, dialog opened in that order, the dialog and the second page show;
    // the sheet and the first page are hidden.
    bool covered = false;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (it->frame)
            it->frame->setVisible(!covered);
        covered = covered || it->options.kind == RouteKind::page;
    }
}

bool QuickUiHost::isTopRoute(const RouteHandle &route) const
{
    if (route.isRoot())
        return m_routes.empty();
    return !m_routes.empty() && m_routes.back().id == route.id();
}

QQuickItem *QuickUiHost::contentOf(const RouteHandle &route) const
{
    const int index = indexOf(route.id());
    return index < 0 ? nullptr : m_routes[size_t(index)].content.data();
}

quint64 QuickUiHost::routeIdOf(const QQuickItem *item) const
{
    for (const Route &route : m_routes) {
        if (item && route.frame && (route.frame == item || route.frame->isAncestorOf(item)))
            return route.id;
    }
    return 0;
}

bool QuickUiHost::covers(const QQuickItem *item) const
{
    if (m_routes.empty() || !item || !m_layer)
        return false;
    const QQuickItem *top = topFrame();
    const QQuickItem *root = m_layer->parentItem();
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        // Tested before the layer check, because the top frame is a child of the layer as well.
        if (at == top)
            return false;
        if (at->parentItem() == m_layer)
            return true; // another route's frame
        // The walk has reached the layer's own siblings: one with a lower z, such as the root
        // stack, is covered, one above the layer is not.
        if (at->parentItem() == root)
            return at != m_layer && at->z() < m_layer->z();
    }
    return false; // outside the host's tree (a popup in the window overlay)
}

const QuickUiHost *QuickUiHost::of(const QQuickWindow *window)
{
    for (const QuickUiHost *host : liveHosts()) {
        if (window && host->m_layer && host->m_layer->window() == window)
            return host;
    }
    return nullptr;
}

QQuickItem *QuickUiHost::topFrame() const { return m_routes.empty() ? nullptr : m_routes.back().frame.data(); }

bool QuickUiHost::escapePressed()
{
    // Only the top route is asked: one that is not dismissible stops Escape even when a route
    // below it could be dismissed. pop() itself does not check the flag.
    if (m_routes.empty() || !m_routes.back().options.dismissible)
        return false;
    pop();
    return true;
}

void QuickUiHost::showSnack(const QString &text, const SnackOptions &options)
{
    Snack snack{text, options.duration, options.error};
    // Replacing affects only the snack on show; those in the queue keep their turn.
    if (options.replaceCurrent || !m_current) {
        showSnackNow(std::move(snack));
        return;
    }
    m_snackQueue.push_back(std::move(snack));
}

void QuickUiHost::showSnackNow(Snack snack)
{
    m_current = std::move(snack);
    // Starting a running timer restarts it, so a replacing snack gets its full duration.
    m_snackTimer.start(m_current->duration);
    emit snackChanged();
}

void QuickUiHost::hideSnack()
{
    m_snackTimer.stop();
    m_current.reset();
    emit snackChanged();
    if (!m_snackQueue.empty()) {
        // The next one follows once the old one is gone from the screen.
        QTimer::singleShot(200, this, &QuickUiHost::showNextSnack);
    }
}

void QuickUiHost::showNextSnack()
{
    // A snack requested during the 200 ms gap is shown at once, as m_current is empty. The queued
    // one then stays in line until that one hides.
    if (m_current || m_snackQueue.empty())
        return;
    Snack next = std::move(m_snackQueue.front());
    m_snackQueue.pop_front();
    showSnackNow(std::move(next));
}

QStringList QuickUiHost::queuedSnacks() const
{
    QStringList texts;
    for (const Snack &snack : m_snackQueue)
        texts << snack.text;
    return texts;
}

void QuickUiHost::showBanner(const BannerSpec &banner)
{
    m_banner = banner;
    emit bannerChanged();
}

void QuickUiHost::hideBanner()
{
    if (!m_banner)
        return;
    m_banner.reset();
    emit bannerChanged();
}

QString QuickUiHost::bannerStyle() const
{
    if (!m_banner)
        return {};
    switch (m_banner->style) {
    case BannerStyle::info: return QStringLiteral("info");
    case BannerStyle::warning: return QStringLiteral("warning");
    case BannerStyle::error: return QStringLiteral("error");
    }
    return {};
}

void QuickUiHost::setSnackBar(QQuickItem *bar)
{
    if (m_snackBar == bar)
        return;
    m_snackBar = bar;
    emit snackBarChanged();
}

void QuickUiHost::setSnackInset(double inset)
{
    // qFuzzyCompare() compares relatively and is of no use against 0, so both sides are shifted by
    // 1: going from 0 to 48 compares 1 with 49.
    if (qFuzzyCompare(m_snackInset + 1, inset + 1))
        return;
    // Taken before the old inset is overwritten: 0 to 48 gives 48. A shrinking inset gives a
    // negative value and scrolls nothing.
    const double grown = inset - m_snackInset;
    m_snackInset = inset;
    emit snackInsetChanged();
    // Once the content has ended above the bar (its bindings run on the signal): the focused control stays in view.
    if (grown > 0)
        QTimer::singleShot(0, this, [this, grown] { m_focus.viewShrank(grown); });
}

void QuickUiHost::routeTitleChanged()
{
    // One slot serves the titles of all routes, so the sender is matched against each route's
    // content to find the frame to rename.
    for (const Route &route : m_routes) {
        if (route.content && route.content == sender() && route.frame)
            route.frame->setProperty("title", route.content->property("title"));
    }
}

} // namespace tavin
