#include "ui/quick_ui_host.h"

#include "core/logger.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>

#include <algorithm>

namespace tavin {

namespace {

QHash<QString, QUrl> &routeRegistry()
{
    static QHash<QString, QUrl> registry;
    return registry;
}

const QUrl routeFrameUrl{QStringLiteral("qrc:/qt/qml/Tavin/Ui/RouteFrame.qml")};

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
    static std::vector<QuickUiHost *> hosts;
    return hosts;
}

// Room kept between the snack bar and a control it is placed clear of.
constexpr double snackGap = 8;
// While a snack shows, how often its place is checked again (the screen's
// layout may change under it: a view built after it showed, a row shown).
constexpr int snackCheckMs = 250;

// A control the user can reach: enabled, shown, a Tab stop or a button.
bool isEnabledControl(const QQuickItem *item)
{
    return item->isEnabled() && item->width() > 0 && item->height() > 0
        && (item->activeFocusOnTab() || item->inherits("QQuickAbstractButton"));
}

// A Flickable that moves its content up and down (a horizontal list does not).
bool scrollsVertically(const QQuickItem *flickable)
{
    enum { autoDirection = 0, horizontalOnly = 1 };
    const int direction = flickable->property("flickableDirection").toInt();
    if (direction == horizontalOnly)
        return false;
    if (direction == autoDirection)
        return !(flickable->property("contentWidth").toDouble() > flickable->width()
                 && flickable->property("contentHeight").toDouble() <= flickable->height());
    return true;
}

QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// The enabled controls of a scope as the snack bar meets them: each with its
// scene rectangle, the part of the scene it may show in (its clipping
// ancestors), and the outermost vertical Flickable that carries it (none:
// fixed). Also the outermost vertical Flickables themselves.
struct ScopeControl {
    QRectF rect;
    QRectF clip;
    QQuickItem *flickable = nullptr;
};

struct ScopeLayout {
    std::vector<ScopeControl> controls;
    std::vector<QQuickItem *> flickables;
};

void collectControls(QQuickItem *item, QQuickItem *flickable, QRectF clip, QRectF carrierClip,
                     const std::vector<const QQuickItem *> &skip, ScopeLayout &layout)
{
    if (!item->isVisible() || item->opacity() <= 0 || std::find(skip.cbegin(), skip.cend(), item) != skip.cend())
        return;
    const QRectF rect = sceneRect(item);
    if (isEnabledControl(item)) {
        // Fixed: where it shows now. Carried: anywhere its Flickable may scroll it to,
        // across as far as it shows.
        const QRectF shown = rect & clip;
        if (!flickable && !shown.isEmpty())
            layout.controls.push_back(ScopeControl{rect, clip, nullptr});
        if (flickable && rect.left() < clip.right() && rect.right() > clip.left())
            layout.controls.push_back(ScopeControl{rect, carrierClip, flickable});
    }
    if (item->clip())
        clip &= rect;
    if (!flickable && item->inherits("QQuickFlickable") && scrollsVertically(item)) {
        flickable = item;
        carrierClip = clip;
        layout.flickables.push_back(item);
    }
    for (QQuickItem *child : item->childItems())
        collectControls(child, flickable, clip, carrierClip, skip, layout);
}

// Moves `band` (the bar's rectangle) up until no fixed control lies under it,
// but not above `top`.
QRectF liftedClear(QRectF band, const std::vector<ScopeControl> &controls, double top)
{
    for (bool moved = true; moved && band.top() > top;) {
        moved = false;
        for (const ScopeControl &control : controls) {
            const QRectF shown = control.rect & control.clip;
            if (!control.flickable && shown.intersects(band)) {
                band.moveBottom(shown.top() - snackGap);
                moved = true;
            }
        }
    }
    if (band.top() < top)
        band.moveTop(top);
    return band;
}

// How far `flickable` must scroll on (at most `most`) so that none of its
// controls shows under `band`.
double scrollClear(const QQuickItem *flickable, const std::vector<ScopeControl> &controls, const QRectF &band,
                   double most)
{
    double by = 0;
    for (bool hit = true; hit && by < most;) {
        hit = false;
        double needed = by;
        for (const ScopeControl &control : controls) {
            if (control.flickable != flickable)
                continue;
            const QRectF shown = control.rect.translated(0, -by) & control.clip;
            if (shown.intersects(band)) {
                needed = std::max(needed, control.rect.bottom() - band.top() + snackGap);
                hit = true;
            }
        }
        by = needed;
    }
    return std::min(by, most);
}

} // namespace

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
    m_snackCheck.setInterval(snackCheckMs);
    connect(&m_snackCheck, &QTimer::timeout, this, &QuickUiHost::placeSnack);
}

QuickUiHost::~QuickUiHost()
{
    std::erase(liveHosts(), this);
    // Teardown: every open route counts as dismissed.
    auto routes = std::move(m_routes);
    m_routes.clear();
    for (Route &route : routes) {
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
    const quint64 id = m_nextId++;
    RouteHandle handle(id, SharedResult<RouteResult>::create());
    const std::optional<QUrl> url = registeredRoute(name);
    if (!url || !ready()) {
        logLine(QStringLiteral("⚠️ Route not shown: ") + name
                + (url ? QStringLiteral(" (no window)") : QStringLiteral(" (unknown)")));
        handle.sharedResult()->complete(RouteResult{});
        return handle;
    }

    const QPointer<QQuickItem> opener = m_focus.focusItem();
    QQmlEngine *engine = qmlEngine(m_layer);
    QQmlComponent frameComponent(engine, routeFrameUrl);
    QQmlComponent contentComponent(engine, *url);
    if (frameComponent.isError() || contentComponent.isError()) {
        logLine(QStringLiteral("⚠️ Route could not be built: ") + name + QStringLiteral(": ")
                + frameComponent.errorString() + contentComponent.errorString());
        handle.sharedResult()->complete(RouteResult{});
        return handle;
    }

    auto *context = new RouteContext(this, id, name, options, nullptr);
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
    frame->setParentItem(m_layer);
    frame->setZ(m_nextZ++);
    frameComponent.completeCreate();
    context->setParent(frame);

    QObject *contentObject = contentComponent.beginCreate(qmlContext(m_layer));
    auto *content = qobject_cast<QQuickItem *>(contentObject);
    if (!content) {
        delete contentObject;
        delete frame;
        handle.sharedResult()->complete(RouteResult{});
        return handle;
    }
    if (content->metaObject()->indexOfProperty("route") >= 0)
        content->setProperty("route", QVariant::fromValue<QObject *>(context));
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (!QQmlProperty::write(content, it.key(), it.value()))
            logLine(QStringLiteral("⚠️ Route ") + name + QStringLiteral(" has no property ") + it.key());
    }
    content->setParent(frame);
    contentComponent.completeCreate();
    frame->setProperty("content", QVariant::fromValue<QObject *>(content));

    m_routes.push_back(Route{id, name, options, handle.sharedResult(), frame, content, context});
    removeWithOwner(handle, options, context);
    hideCoveredRoutes();
    emit routesChanged();
    m_focus.routeOpened(id, frame, opener);
    placeSnack();
    return handle;
}

void QuickUiHost::finish(quint64 id, RouteResult value)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    const bool wasTop = index == int(m_routes.size()) - 1;
    Route route = std::move(m_routes[size_t(index)]);
    m_routes.erase(m_routes.begin() + index);
    if (route.frame) {
        route.frame->setVisible(false);
        route.frame->setParentItem(nullptr);
        route.frame->deleteLater();
    }
    hideCoveredRoutes();
    emit routesChanged();
    m_focus.routeClosed(id, wasTop);
    placeSnack();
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
        if (at == top)
            return false;
        if (at->parentItem() == m_layer)
            return true; // another route's frame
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
    if (m_routes.empty() || !m_routes.back().options.dismissible)
        return false;
    pop();
    return true;
}

void QuickUiHost::showSnack(const QString &text, const SnackOptions &options)
{
    Snack snack{text, options.duration, options.error};
    if (options.replaceCurrent || !m_current) {
        showSnackNow(std::move(snack));
        return;
    }
    m_snackQueue.push_back(std::move(snack));
}

void QuickUiHost::showSnackNow(Snack snack)
{
    m_current = std::move(snack);
    m_snackTimer.start(m_current->duration);
    emit snackChanged();
    // A new snack places itself anew, also in content the user scrolled under the last one.
    for (SnackRoom &room : m_snackRoom) {
        room.userScrolled = false;
        room.leftAt.reset();
    }
    placeSnack();
    m_snackCheck.start();
}

void QuickUiHost::hideSnack()
{
    m_snackTimer.stop();
    m_snackCheck.stop();
    m_current.reset();
    emit snackChanged();
    takeSnackRoom();
    if (!m_snackQueue.empty()) {
        // The next one follows once the old one is gone from the screen.
        QTimer::singleShot(200, this, &QuickUiHost::showNextSnack);
    }
}

void QuickUiHost::showNextSnack()
{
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
    if (m_snackBar)
        disconnect(m_snackBar, nullptr, this, nullptr);
    m_snackBar = bar;
    // A longer text makes a taller bar.
    if (bar)
        connect(bar, &QQuickItem::heightChanged, this, &QuickUiHost::placeSnack);
    emit snackBarChanged();
}

QRectF QuickUiHost::snackCover() const
{
    if (!m_current || !m_snackBar)
        return {};
    return m_snackBar->mapRectToScene(QRectF(0, 0, m_snackBar->width(), m_snackBar->height()));
}

void QuickUiHost::setSnackLift(double lift)
{
    if (qFuzzyCompare(m_snackLift + 1, lift + 1))
        return;
    m_snackLift = lift;
    emit snackLiftChanged();
}

void QuickUiHost::placeSnack()
{
    QQuickItem *scope = m_routes.empty() ? (m_layer ? m_layer->parentItem() : nullptr) : topFrame();
    if (!m_current || !m_snackBar || !scope || !scope->window())
        return;
    ScopeLayout layout;
    const QRectF window(QPointF(0, 0), scope->window()->size());
    collectControls(scope, nullptr, window, window, {m_layer.data(), m_snackBar->parentItem()}, layout);

    // Lifted above the fixed controls, from its place at the bottom.
    const QRectF rest = sceneRect(m_snackBar).translated(0, m_snackLift);
    const QRectF band = liftedClear(rest, layout.controls, window.top() + snackGap);
    setSnackLift(rest.bottom() - band.bottom());

    // Room at the end of every Flickable under it, and its controls scrolled clear.
    std::vector<SnackRoom> kept;
    for (QQuickItem *flickable : layout.flickables) {
        const QRectF view = sceneRect(flickable);
        auto given = std::find_if(m_snackRoom.begin(), m_snackRoom.end(),
                                  [&](const SnackRoom &room) { return room.flickable == flickable; });
        const double wanted = view.intersects(band) ? view.bottom() - band.top() + snackGap : 0;
        if (given == m_snackRoom.end() && wanted <= 0)
            continue;
        SnackRoom room = given == m_snackRoom.end() ? SnackRoom{flickable} : std::move(*given);
        if (given != m_snackRoom.end())
            m_snackRoom.erase(given);
        const double contentY = flickable->property("contentY").toDouble();
        // Moved since by the user (or the screen's own code): theirs from now on.
        if (room.leftAt && !qFuzzyCompare(*room.leftAt + 1, contentY + 1))
            room.userScrolled = true;
        if (!qFuzzyCompare(room.room + 1, wanted + 1)) {
            flickable->setProperty("bottomMargin", flickable->property("bottomMargin").toDouble() + wanted - room.room);
            room.room = wanted;
        }
        if (wanted > 0 && !room.userScrolled) {
            const double highest = flickable->property("originY").toDouble()
                + flickable->property("contentHeight").toDouble() + flickable->property("bottomMargin").toDouble()
                - flickable->height();
            const double by = scrollClear(flickable, layout.controls, band, std::max(0.0, highest - contentY));
            if (by > 0)
                flickable->setProperty("contentY", contentY + by);
        }
        room.leftAt = flickable->property("contentY").toDouble();
        kept.push_back(std::move(room));
    }
    // Flickables no longer under it (or gone) get their room back.
    takeSnackRoom();
    m_snackRoom = std::move(kept);
}

void QuickUiHost::takeSnackRoom()
{
    for (SnackRoom &room : m_snackRoom) {
        if (!room.flickable)
            continue;
        room.flickable->setProperty("bottomMargin", room.flickable->property("bottomMargin").toDouble() - room.room);
        QMetaObject::invokeMethod(room.flickable, "returnToBounds");
    }
    m_snackRoom.clear();
}

} // namespace tavin
