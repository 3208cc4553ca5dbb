#pragma once

// A UiHost without a window for state-class tests: records every call and
// answers routes per name: with a value, dismissed (the default), or held
// open until the test completes them.

#include "ui/ui_host.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace tavin::test {

class ScriptedUiHost : public UiHost {
public:
    struct OpenedRoute {
        QString name;
        QVariantMap properties;
        RouteOptions options;
        RouteHandle handle;
    };
    struct ShownSnack {
        QString text;
        SnackOptions options;
    };

    // Routes of `name` complete with `value`.
    void answer(const QString &name, const QVariant &value) { m_answers[name] = Answer{Answer::withValue, value}; }
    // Routes of `name` complete dismissed (also every unscripted name).
    void dismiss(const QString &name) { m_answers[name] = Answer{Answer::dismissed, {}}; }
    // Routes of `name` stay open until completeHeld / removeRoute / clearToRoot.
    void hold(const QString &name) { m_answers[name] = Answer{Answer::held, {}}; }
    void setReady(bool ready) { m_ready = ready; }

    // Completes the oldest held route of `name`; false when none is open.
    bool completeHeld(const QString &name, RouteResult value)
    {
        for (size_t i = 0; i < m_open.size(); ++i) {
            if (m_open[i].name == name) {
                RouteHandle handle = m_open[i].handle;
                m_open.erase(m_open.begin() + long(i));
                handle.sharedResult()->complete(std::move(value));
                return true;
            }
        }
        return false;
    }

    RouteHandle open(const QString &name, const QVariantMap &properties = {},
                     const RouteOptions &options = RouteOptions::page()) override
    {
        RouteHandle handle(m_nextId++, SharedResult<RouteResult>::create());
        opened.push_back({name, properties, options, handle});
        const Answer answer = m_answers.value(name, Answer{Answer::dismissed, {}});
        if (!m_ready || answer.kind == Answer::dismissed)
            handle.sharedResult()->complete(RouteResult{});
        else if (answer.kind == Answer::withValue)
            handle.sharedResult()->complete(RouteResult(answer.value));
        else
            m_open.push_back({name, properties, options, handle});
        removeWithOwner(handle, options, &m_ownerWatch);
        return handle;
    }
    void close(const RouteHandle &route, const QVariant &value = {}) override { finish(route, RouteResult(value)); }
    void removeRoute(const RouteHandle &route) override { finish(route, std::nullopt); }
    // Records the last value per route id.
    void setDismissible(const RouteHandle &route, bool dismissible) override
    {
        dismissibleById[route.id()] = dismissible;
    }
    // True unless the route was made non-dismissible (or opened so).
    bool isDismissible(const RouteHandle &route) const
    {
        const auto it = dismissibleById.constFind(route.id());
        if (it != dismissibleById.constEnd())
            return *it;
        for (const OpenedRoute &entry : opened) {
            if (entry.handle == route)
                return entry.options.dismissible;
        }
        return true;
    }
    // Records the state handed to each route; it is deleted once the route finishes.
    void deleteWithRoute(const RouteHandle &route, QObject *object) override
    {
        handedStates[route.id()] = object;
        UiHost::deleteWithRoute(route, object);
    }
    void pop() override
    {
        if (!m_open.empty())
            finish(m_open.back().handle, std::nullopt);
    }
    void clearToRoot() override
    {
        ++clearToRootCalls;
        while (!m_open.empty())
            finish(m_open.back().handle, std::nullopt);
    }
    bool isTopRoute(const RouteHandle &route) const override
    {
        if (route.isRoot())
            return m_open.empty();
        return !m_open.empty() && m_open.back().handle == route;
    }
    bool ready() const override { return m_ready; }

    void showSnack(const QString &text, const SnackOptions &options = {}) override
    {
        snacks.push_back({text, options});
    }
    void showBanner(const BannerSpec &banner) override
    {
        banners.push_back(banner);
        bannerShown = true;
    }
    void hideBanner() override { bannerShown = false; }

    QStringList snackTexts() const
    {
        QStringList texts;
        for (const ShownSnack &snack : snacks)
            texts << snack.text;
        return texts;
    }
    QStringList openedNames() const
    {
        QStringList names;
        for (const OpenedRoute &route : opened)
            names << route.name;
        return names;
    }
    int openCount() const { return int(m_open.size()); }

    std::vector<OpenedRoute> opened;
    std::vector<ShownSnack> snacks;
    std::vector<BannerSpec> banners;
    bool bannerShown = false;
    int clearToRootCalls = 0;
    QHash<quint64, bool> dismissibleById;
    QHash<quint64, QPointer<QObject>> handedStates;

private:
    struct Answer {
        enum Kind { withValue, dismissed, held } kind;
        QVariant value;
    };

    void finish(const RouteHandle &route, RouteResult value)
    {
        for (size_t i = 0; i < m_open.size(); ++i) {
            if (m_open[i].handle == route) {
                m_open.erase(m_open.begin() + long(i));
                route.sharedResult()->complete(std::move(value));
                return;
            }
        }
    }

    QHash<QString, Answer> m_answers;
    std::vector<OpenedRoute> m_open;
    // Owners' connections end with the host.
    QObject m_ownerWatch;
    quint64 m_nextId = 1;
    bool m_ready = true;
};

} // namespace tavin::test
