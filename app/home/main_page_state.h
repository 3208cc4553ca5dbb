#pragma once

// The signed-in page around the home screen. It has nothing of its own to
// show; on start it refreshes the billing data once, on the next turn of the
// event loop, ignoring failures.

#include "home/home_billing_hooks.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class MainPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MainPageState(QObject *parent = nullptr);
    MainPageState(HomeBillingHooks hooks, QObject *parent);

private:
    HomeBillingHooks m_hooks;
};

// The home's routes: its dialogs ("home.unstable", "home.conflict"), the
// location picker and the routing screens' sheets.
void registerHomeRoutes();

} // namespace tavin
