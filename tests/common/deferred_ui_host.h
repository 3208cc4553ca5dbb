#pragma once

// A host for states made while their window is still loading (the gate is
// built inside the window's own QML): it forwards to the window's host once
// that is attached. Until then it is not ready, a route completes dismissed
// at once and snack bars and banners are dropped, as without a host.

#include "ui/ui_host.h"

#include <QPointer>

namespace tavin {

template <class Host>
class DeferredUiHost : public UiHost {
public:
    void attach(Host *host) { m_host = host; }

    RouteHandle open(const QString &name, const QVariantMap &properties = {},
                     const RouteOptions &options = RouteOptions::page()) override
    {
        if (m_host)
            return m_host->open(name, properties, options);
        auto dismissed = SharedResult<RouteResult>::create();
        dismissed->complete(std::nullopt);
        return RouteHandle(++m_detachedIds, std::move(dismissed));
    }
    void close(const RouteHandle &route, const QVariant &value = {}) override
    {
        if (m_host)
            m_host->close(route, value);
    }
    void removeRoute(const RouteHandle &route) override
    {
        if (m_host)
            m_host->removeRoute(route);
    }
    void setDismissible(const RouteHandle &route, bool dismissible) override
    {
        if (m_host)
            m_host->setDismissible(route, dismissible);
    }
    void pop() override
    {
        if (m_host)
            m_host->pop();
    }
    void clearToRoot() override
    {
        if (m_host)
            m_host->clearToRoot();
    }
    bool isTopRoute(const RouteHandle &route) const override
    {
        return m_host ? m_host->isTopRoute(route) : route.isRoot();
    }
    bool ready() const override { return m_host && m_host->ready(); }
    void showSnack(const QString &text, const SnackOptions &options = {}) override
    {
        if (m_host)
            m_host->showSnack(text, options);
    }
    void showBanner(const BannerSpec &banner) override
    {
        if (m_host)
            m_host->showBanner(banner);
    }
    void hideBanner() override
    {
        if (m_host)
            m_host->hideBanner();
    }

private:
    // The window's host is a QObject the window owns.
    QPointer<Host> m_host;
    quint64 m_detachedIds = 0;
};

} // namespace tavin
