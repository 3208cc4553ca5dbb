#include "ui/accessible_bus.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QQuickItem>
#include <QtGlobal>

namespace tavin::accessible {

namespace {

#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
constexpr bool builtOnCheckedQt = true;
#else
constexpr bool builtOnCheckedQt = false;
#endif

} // namespace

bool busStatesSupported()
{
    // The library loaded, too: it may be newer than the headers built against.
    static const bool supported = builtOnCheckedQt && QString::fromLatin1(qVersion()).startsWith(QLatin1String("6.4."));
    return supported;
}

void sendBusState(QQuickItem *item, const QString &state, bool on)
{
    if (!busStatesSupported() || !QAccessible::isActive())
        return;
    // Qt 6.4's bridge names its connection "a11y" and puts each interface at
    // this path, by its unique id.
    const QDBusConnection bus(QStringLiteral("a11y"));
    QAccessibleInterface *iface = bus.isConnected() ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!iface)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(iface)),
                                   QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal << state << int(on) << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
    bus.send(signal);
}

} // namespace tavin::accessible
