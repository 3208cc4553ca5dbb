#pragma once

// The UiHost of the application window. Routes are items of one layer above
// the root StackView (whose initial item, the gate, stays), z-ordered in the
// order they were opened whatever their kind; each lies on a barrier that
// stops input to everything below. Controls popups are not used: they draw in
// the window overlay above every item. The snack bar lies above all routes at
// the window's bottom; while it shows, `snackInset` is the height it takes
// there, and every route's content area and the root stack end above it (as
// they would above an on-screen keyboard), so it covers no control and moves
// no screen's content. The banner is shown by a BannerSlot wherever the gate
// puts it.
//
// QML: NavigationHost { initialItem: ... } creates one and exposes it as `host`.

#include "ui/route_focus.h"
#include "ui/ui_host.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <vector>

namespace tavin {

// Process-wide registry: route name -> QML component, filled by each area
// before the window is built.
void registerRoute(const QString &name, const QUrl &component);
std::optional<QUrl> registeredRoute(const QString &name);

// What a route's content sees as its `route` property.
class RouteContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool fullScreenDialog READ fullScreenDialog CONSTANT)
    Q_PROPERTY(bool dismissible READ dismissible NOTIFY dismissibleChanged)

public:
    RouteContext(class QuickUiHost *host, quint64 id, QString name, RouteOptions options, QObject *parent);

    QString name() const { return m_name; }
    bool fullScreenDialog() const { return m_options.fullScreenDialog; }
    bool dismissible() const { return m_options.dismissible; }
    quint64 id() const { return m_id; }

    Q_INVOKABLE void close(const QVariant &value = {});
    Q_INVOKABLE void dismiss();

    void setDismissible(bool dismissible);

signals:
    void dismissibleChanged();

private:
    QPointer<QuickUiHost> m_host;
    quint64 m_id;
    QString m_name;
    RouteOptions m_options;
};

class QuickUiHost : public QObject, public UiHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *routeLayer READ routeLayer WRITE setRouteLayer NOTIFY routeLayerChanged)
    Q_PROPERTY(int routeCount READ routeCount NOTIFY routesChanged)
    // A page route is open: it covers the whole window, so what lies below
    // (the root stack, routes opened before it) is hidden and stops its clocks.
    Q_PROPERTY(bool pageOpen READ pageOpen NOTIFY routesChanged)
    Q_PROPERTY(bool snackVisible READ snackVisible NOTIFY snackChanged)
    Q_PROPERTY(QString snackText READ snackText NOTIFY snackChanged)
    Q_PROPERTY(bool snackError READ snackError NOTIFY snackChanged)
    // The snack bar item, and the room it takes at the window's bottom while it
    // shows (SnackHost sets both): the routes' frames and the root stack keep
    // their content above it.
    Q_PROPERTY(QQuickItem *snackBar READ snackBar WRITE setSnackBar NOTIFY snackBarChanged)
    Q_PROPERTY(double snackInset READ snackInset WRITE setSnackInset NOTIFY snackInsetChanged)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerIcon READ bannerIcon NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerStyle READ bannerStyle NOTIFY bannerChanged)
    Q_PROPERTY(bool bannerHideButton READ bannerHideButton NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerHideLabel READ bannerHideLabel NOTIFY bannerChanged)

public:
    explicit QuickUiHost(QObject *parent = nullptr);
    ~QuickUiHost() override;

    RouteHandle open(const QString &name, const QVariantMap &properties = {},
                     const RouteOptions &options = RouteOptions::page()) override;
    void close(const RouteHandle &route, const QVariant &value = {}) override;
    void removeRoute(const RouteHandle &route) override;
    void setDismissible(const RouteHandle &route, bool dismissible) override;
    void deleteWithRoute(const RouteHandle &route, QObject *object) override;
    void pop() override;
    void clearToRoot() override;
    bool isTopRoute(const RouteHandle &route) const override;
    bool ready() const override;
    void showSnack(const QString &text, const SnackOptions &options = {}) override;
    void showBanner(const BannerSpec &banner) override;
    void hideBanner() override;

    QQuickItem *routeLayer() const { return m_layer; }
    void setRouteLayer(QQuickItem *layer);
    int routeCount() const { return int(m_routes.size()); }
    bool pageOpen() const;
    // The content item of a route (tests, the frame).
    QQuickItem *contentOf(const RouteHandle &route) const;
    // The route whose frame holds `item`; the root handle when none does (tests).
    quint64 routeIdOf(const QQuickItem *item) const;
    // The topmost route; the root handle when none is open (tests).
    quint64 topRouteId() const { return m_routes.empty() ? 0 : m_routes.back().id; }
    // The keyboard focus of the window's routes.
    const RouteFocus &focus() const { return m_focus; }
    // The control an assistive tool takes as focused (RouteFocus::accessibleFocus).
    QQuickItem *accessibleFocus() const { return m_focus.accessibleFocus(); }
    // `item` lies under the top route: in a route below it, or in the root
    // stack while a route is open (not the snack bar above the routes).
    bool covers(const QQuickItem *item) const;
    // The host whose route layer lies in `window`, or null.
    static const QuickUiHost *of(const QQuickWindow *window);

    QQuickItem *snackBar() const { return m_snackBar; }
    void setSnackBar(QQuickItem *bar);
    double snackInset() const { return m_snackInset; }
    void setSnackInset(double inset);

    bool snackVisible() const { return m_current.has_value(); }
    QString snackText() const { return m_current ? m_current->text : QString(); }
    bool snackError() const { return m_current && m_current->error; }
    // Texts waiting behind the one shown.
    QStringList queuedSnacks() const;

    bool bannerVisible() const { return m_banner.has_value(); }
    QString bannerText() const { return m_banner ? m_banner->text : QString(); }
    QString bannerIcon() const { return m_banner ? m_banner->icon : QString(); }
    QString bannerStyle() const;
    bool bannerHideButton() const { return m_banner && m_banner->hideButton; }
    QString bannerHideLabel() const { return m_banner ? m_banner->hideLabel : QString(); }

    // From QML.
    Q_INVOKABLE void closeRoute(quint64 id, const QVariant &value);
    Q_INVOKABLE void dismissRoute(quint64 id);
    // Escape: dismisses the top route when it is dismissible.
    Q_INVOKABLE bool escapePressed();
    Q_INVOKABLE void hideSnack();
    Q_INVOKABLE void bannerHideClicked() { hideBanner(); }

signals:
    void routeLayerChanged();
    void routesChanged();
    void snackChanged();
    void snackBarChanged();
    void snackInsetChanged();
    void bannerChanged();

private slots:
    void routeTitleChanged();

private:
    struct Route {
        quint64 id;
        QString name;
        RouteOptions options;
        std::shared_ptr<SharedResult<RouteResult>> result;
        QPointer<QQuickItem> frame;
        QPointer<QQuickItem> content;
        QPointer<RouteContext> context;
    };
    struct Snack {
        QString text;
        std::chrono::milliseconds duration;
        bool error;
    };

    void finish(quint64 id, RouteResult value);
    // Shows the routes from the topmost page up and hides those below it.
    void hideCoveredRoutes();
    int indexOf(quint64 id) const;
    void showNextSnack();
    void showSnackNow(Snack snack);

    // Focus: the topmost route's frame, null when none is open.
    QQuickItem *topFrame() const;

    QPointer<QQuickItem> m_layer;
    std::vector<Route> m_routes;
    quint64 m_nextId = 1;
    int m_nextZ = 1;
    std::optional<Snack> m_current;
    std::deque<Snack> m_snackQueue;
    QTimer m_snackTimer;
    std::optional<BannerSpec> m_banner;
    RouteFocus m_focus{[this] { return topFrame(); }};
    QPointer<QQuickItem> m_snackBar;
    double m_snackInset = 0;
};

} // namespace tavin
