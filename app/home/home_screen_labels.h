#pragma once

// The home screen's labels, colours and number formats, as pure functions of
// the state's flags (tested in tables) and, through HomeLooks, for QML.

#include "settings/app_localizations.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tavin {

// The flags every look is chosen by, first match: disconnecting, connecting, connected, else idle.
enum class HomeLook { disconnecting, connecting, connected, idle };
HomeLook homeLookOf(bool connected, bool showConnecting, bool disconnecting);

QString homeStatusLabel(HomeLook look, bool hasSelection, const AppLocalizations &l);

struct StatusLineLook {
    QString text;
    // The pill's fill (with its opacity) and the text and icon colour.
    QColor fill;
    QColor foreground;
    QString icon;
};
StatusLineLook statusLineLook(HomeLook look, const AppLocalizations &l);

struct TrafficBadgeLook {
    bool shown = false;
    QString text;
    QColor accent;
};
TrafficBadgeLook trafficBadgeLook(bool hasData, qint64 balanceBytes, bool summaryExceeded, bool locationExceeded,
                                  const AppLocalizations &l);

// hh:mm:ss; hours keep all their digits.
QString sessionTimeText(qint64 seconds);
QString formatMbps(std::optional<double> rate, const AppLocalizations &l);
// Grey while unknown, green to 49 ms, yellow above.
QColor speedMeterPingColor(std::optional<int> latencyMs);

// QML's access: `HomeTexts.looks.statusLabel(...)`: reading the looks through
// the home's texts singleton makes a binding follow a language change.
class HomeLooks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString statusLabel(bool connected, bool showConnecting, bool disconnecting, bool hasSelection) const;
    // {text, fill, foreground, icon}
    Q_INVOKABLE QVariantMap statusLine(bool connected, bool showConnecting, bool disconnecting) const;
    // {shown, text, accent}
    Q_INVOKABLE QVariantMap trafficBadge(bool hasData, double balanceBytes, bool summaryExceeded,
                                         bool locationExceeded) const;
    Q_INVOKABLE QString sessionTime(int seconds) const { return sessionTimeText(seconds); }
    // `rate`: a number, or null/undefined when unknown.
    Q_INVOKABLE QString mbps(const QVariant &rate) const;
    Q_INVOKABLE QColor pingColor(const QVariant &latencyMs) const;
};

} // namespace tavin
