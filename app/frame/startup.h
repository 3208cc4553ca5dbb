#pragma once

// The application's start-up, in its order: error hooks, the Qt application,
// the single-instance guard, the window manager and its ready wait, the
// appearance preload, analytics, then the root view.

#include "frame/vpn_app_state.h"

#include <QApplication>

namespace tavin {

// Exceptions escaping an event handler are logged as "🚨 Platform Error: "
// and count as handled; the application goes on.
class TavinApplication : public QApplication {
public:
    TavinApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Qt's critical and fatal messages, after Qt's own console output, are also
// logged as "🚨 Qt error: <message>" with the stack.
void installUiErrorHook();
// Errors nobody caught (outside event handlers) are logged as "🚨 Platform Error: ".
void installPlatformErrorHook();

// First thing in main: reads the font configuration and caches on a thread of
// their own while the process links, starts Qt and connects to the display,
// so the first text layout finds them ready.
void startFontConfigurationWarmup();

// Runs the application until it quits; the process's exit status. A failure
// of the start-up is logged as "🚨 Fatal error in main: " and gives 1.
int runTavinVpn(int argc, char **argv, StartupHooks hooks);

} // namespace tavin
