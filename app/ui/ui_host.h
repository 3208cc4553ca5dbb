#pragma once

// What a screen's state class may ask of the UI: open routes (pages, bottom
// sheets, dialogs) by name and await their result, show snack bars and the
// banner, and ask whether its own route is on top. QtCore only, so state
// classes are tested without a window (tests/common/scripted_ui_host.h).

#include "core/async.h"
#include "core/clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace tavin {

enum class RouteKind { page, sheet, dialog };

// A route's value: what it was closed with, none when it was dismissed or removed.
using RouteResult = std::optional<QVariant>;

// Sheet heights used by the screens.
namespace sheet_heights {
inline constexpr double standard = 0.88;
inline constexpr double minimum = 0.72;
inline constexpr double maximum = 0.95;
inline constexpr double locationPicker = 0.78;
inline constexpr double exceptions = 0.86;
inline constexpr double appSelection = 0.82;
} // namespace sheet_heights

struct RouteOptions {
    RouteKind kind = RouteKind::page;
    // Sheets: a fixed fraction of the window height, or (0) sized to the
    // content up to maxHeightFraction.
    double heightFraction = 0.0;
    double maxHeightFraction = 0.9;
    // Sheets: above 0, the user drags the height between this and
    // maxHeightFraction (starting at heightFraction); a drag well below it
    // dismisses, as on a fixed sheet.
    double minHeightFraction = 0.0;
    // Sheets: drag down or tap outside; dialogs: tap outside; pages: Escape only.
    bool dismissible = true;
    // Pages: a full-screen dialog page (close button instead of back).
    bool fullScreenDialog = false;
    // The state whose callbacks the route's view calls: when it is destroyed
    // the route is removed with it (completes dismissed), so no view is left
    // that calls into a state that is gone. None: the route has no owner.
    QPointer<QObject> owner;

    static RouteOptions page() { return {}; }
    static RouteOptions fullScreenDialogPage()
    {
        RouteOptions o;
        o.fullScreenDialog = true;
        return o;
    }
    static RouteOptions fixedSheet(double fraction)
    {
        RouteOptions o;
        o.kind = RouteKind::sheet;
        o.heightFraction = fraction;
        return o;
    }
    static RouteOptions contentSheet(double maxFraction)
    {
        RouteOptions o;
        o.kind = RouteKind::sheet;
        o.maxHeightFraction = maxFraction;
        return o;
    }
    static RouteOptions resizableSheet(double initial = sheet_heights::standard,
                                       double minimum = sheet_heights::minimum, double maximum = sheet_heights::maximum)
    {
        RouteOptions o;
        o.kind = RouteKind::sheet;
        o.heightFraction = initial;
        o.minHeightFraction = minimum;
        o.maxHeightFraction = maximum;
        return o;
    }
    static RouteOptions dialog(bool dismissOnOutsideTap = true)
    {
        RouteOptions o;
        o.kind = RouteKind::dialog;
        o.dismissible = dismissOnOutsideTap;
        return o;
    }
    // These options with `owner` set.
    RouteOptions ownedBy(QObject *state) const
    {
        RouteOptions o = *this;
        o.owner = state;
        return o;
    }
};

// One opened route. Copies share the result; the root (the gate) is the
// default-constructed handle.
class RouteHandle {
public:
    RouteHandle() = default;
    RouteHandle(quint64 id, std::shared_ptr<SharedResult<RouteResult>> result) : m_id(id), m_result(std::move(result))
    {
    }

    quint64 id() const { return m_id; }
    bool isRoot() const { return m_id == 0; }
    bool isFinished() const { return m_result && m_result->isCompleted(); }

    // Completes (resumed queued) with the close value, or none when dismissed or removed.
    QCoro::Task<RouteResult> result() const
    {
        if (!m_result)
            co_return std::nullopt;
        auto shared = m_result;
        co_return co_await shared->wait();
    }

    // For host implementations.
    const std::shared_ptr<SharedResult<RouteResult>> &sharedResult() const { return m_result; }

    friend bool operator==(const RouteHandle &a, const RouteHandle &b) { return a.m_id == b.m_id; }

private:
    quint64 m_id = 0;
    std::shared_ptr<SharedResult<RouteResult>> m_result;
};

struct SnackOptions {
    std::chrono::milliseconds duration{4000};
    // Red snack bar for failures.
    bool error = false;
    // Hides the snack bar being shown and shows this one at once; otherwise it queues.
    bool replaceCurrent = false;

    static SnackOptions seconds(int s, bool error = false, bool replaceCurrent = false)
    {
        return {std::chrono::milliseconds(s * 1000), error, replaceCurrent};
    }
};

enum class BannerStyle { info, warning, error };

struct BannerSpec {
    BannerStyle style = BannerStyle::info;
    // A Material symbol name ("warning", "system_update", ...).
    QString icon;
    QString text;
    // A hide ("OK") button, labelled in the current language by the host.
    bool hideButton = true;
    QString hideLabel;
};

class UiHost {
public:
    virtual ~UiHost() = default;

    // Opens the route registered under `name` with `properties` set on its
    // content. An unknown name completes dismissed at once.
    virtual RouteHandle open(const QString &name, const QVariantMap &properties = {},
                             const RouteOptions &options = RouteOptions::page()) = 0;
    // Closes the route with a value; a finished or unknown handle does nothing.
    virtual void close(const RouteHandle &route, const QVariant &value = {}) = 0;
    // Removes the route wherever it lies; it completes dismissed.
    virtual void removeRoute(const RouteHandle &route) = 0;
    // Changes whether the open route can be dismissed (Escape, outside tap,
    // drag). Hosts that show nothing may ignore it.
    virtual void setDismissible(const RouteHandle &route, bool dismissible)
    {
        Q_UNUSED(route);
        Q_UNUSED(dismissible);
    }
    // Hands `object` (the state a route's view binds to) to the route: it is
    // deleted once the view is gone, never before, so a closing view reads no
    // deleted state. Hosts that show nothing delete it when the route
    // finishes; a route that is not open deletes it at once (deferred).
    virtual void deleteWithRoute(const RouteHandle &route, QObject *object)
    {
        spawnLogged(deleteWhenFinished(route, object), QStringLiteral("Route state"));
    }
    // Dismisses the top route.
    virtual void pop() = 0;
    // Dismisses every route above the gate.
    virtual void clearToRoot() = 0;
    // True when nothing lies above the route (the root: no route is open).
    virtual bool isTopRoute(const RouteHandle &route) const = 0;
    // The window's host exists (routes can be shown).
    virtual bool ready() const = 0;

    virtual void showSnack(const QString &text, const SnackOptions &options = {}) = 0;
    virtual void showBanner(const BannerSpec &banner) = 0;
    virtual void hideBanner() = 0;

    // Opens a route whose view binds to `state` (set as its property
    // `property`) and hands the state to the route (deleteWithRoute).
    RouteHandle openWithState(const QString &name, const QString &property, QObject *state,
                              const RouteOptions &options = RouteOptions::page())
    {
        const RouteHandle route = open(name, {{property, QVariant::fromValue(state)}}, options);
        deleteWithRoute(route, state);
        return route;
    }

    // Shorthand: open and await the result.
    QCoro::Task<RouteResult> openAndWait(const QString &name, const QVariantMap &properties = {},
                                         const RouteOptions &options = RouteOptions::page())
    {
        const RouteHandle handle = open(name, properties, options);
        co_return co_await handle.result();
    }

protected:
    // For host implementations: removes `route` once `options.owner` is
    // destroyed; the connection lives no longer than `context`.
    void removeWithOwner(const RouteHandle &route, const RouteOptions &options, QObject *context)
    {
        if (!options.owner || route.isFinished())
            return;
        QObject::connect(options.owner.data(), &QObject::destroyed, context, [this, route] { removeRoute(route); });
    }

private:
    static QCoro::Task<> deleteWhenFinished(RouteHandle route, QPointer<QObject> object)
    {
        (void)co_await route.result();
        if (object)
            object->deleteLater();
    }
};

// Drops a text shown again within the window (20 s): home-screen snack bars.
class SnackRepeatFilter {
public:
    explicit SnackRepeatFilter(const Clock &clock = Clock::system(),
                               std::chrono::milliseconds window = std::chrono::milliseconds(20000))
        : m_clock(&clock), m_window(window)
    {
    }

    // True when the text may be shown; it is then remembered with the time.
    bool admit(const QString &text)
    {
        const QDateTime now = m_clock->now();
        if (m_lastAt && text == m_lastText && m_lastAt->msecsTo(now) < m_window.count())
            return false;
        m_lastText = text;
        m_lastAt = now;
        return true;
    }

private:
    const Clock *m_clock;
    std::chrono::milliseconds m_window;
    QString m_lastText;
    std::optional<QDateTime> m_lastAt;
};

} // namespace tavin
