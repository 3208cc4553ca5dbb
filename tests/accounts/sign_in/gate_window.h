#pragma once

// The authentication gate in a real window: a signed-out session over the
// TLS test server, the gate's services handed to the QML gate as the window
// loads (it is made inside the window's QML), and the window's host.

#include "accounts/sign_in/gate_rig.h"
#include "common/deferred_ui_host.h"
#include "common/quick_window.h"

#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace tavin::test {

struct GateWindowPeers {
    // Publishes `language`, then loads `qmlFile` (a TestRoot with an AuthGate)
    // in `window` and shows it; `adjust` changes the gate's services first.
    ::testing::AssertionResult open(QuickWindow &window, const QString &qmlFile, const QString &language,
                                    const std::function<void(AuthGateServices &)> &adjust = {})
    {
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        harness = std::make_unique<SessionHarness>(signedOutStore());
        answerGateStart(*harness);
        AuthGateServices services = windowGateServices(*harness, windowUi, policy, lifecycle);
        if (adjust)
            adjust(services);
        gateServices.emplace([services] { return services; });
        window.create();
        if (auto loaded = window.setSource(qmlFile); !loaded)
            return loaded;
        host = window.rootObject<QuickUiHost>("host");
        if (!host)
            return ::testing::AssertionFailure() << "the window's root has no host";
        windowUi.attach(host);
        return window.show();
    }

    // After the window has gone: the services, the language and the session.
    void close()
    {
        gateServices.reset();
        AppearanceSettings::instance().publishLocale(std::nullopt);
        harness.reset();
    }

    std::unique_ptr<SessionHarness> harness;
    CountingPolicy policy;
    AppLifecycleSource lifecycle;
    DeferredUiHost<QuickUiHost> windowUi;
    std::optional<ScopedScreenServices<AuthGateServices>> gateServices;
    QuickUiHost *host = nullptr;
};

} // namespace tavin::test
