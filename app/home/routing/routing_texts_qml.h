/*
 * Turns constants from routing_texts into string properties that QML can bind to. A binding reads
 * a property, its getter works out the string at that call, and the languageChanged signal,
 * inherited from TextsFace, makes QML read it again. The object stores no text itself, so there is
 * no copy to bring up to date.
 */
#pragma once

// The QML face of the routing texts: `import Tavin.Home` gives the singleton
// RoutingTexts, whose values follow the application language.

#include "home/routing/routing_texts.h"

#include "settings/texts_face.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// A new text needs two entries here: a Q_PROPERTY and the getter it reads. Without NOTIFY, a
// binding would keep the string it read first after the user switches the language.
class RoutingTexts : public TextsFace {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString searchApps READ searchApps NOTIFY languageChanged)
    Q_PROPERTY(QString loadMore READ loadMore NOTIFY languageChanged)
    Q_PROPERTY(QString nothingFound READ nothingFound NOTIFY languageChanged)
    Q_PROPERTY(QString reset READ reset NOTIFY languageChanged)
    Q_PROPERTY(QString apply READ apply NOTIFY languageChanged)
    Q_PROPERTY(QString refresh READ refresh NOTIFY languageChanged)
    // A template: RoutingTexts.removeNamedApp.arg(name).
    Q_PROPERTY(QString removeNamedApp READ removeNamedApp NOTIFY languageChanged)
    Q_PROPERTY(QString close READ close NOTIFY languageChanged)
    Q_PROPERTY(QString exceptionsTitle READ exceptionsTitle NOTIFY languageChanged)
    Q_PROPERTY(QString exceptionsLine READ exceptionsLine NOTIFY languageChanged)
    Q_PROPERTY(QString quickServices READ quickServices NOTIFY languageChanged)
    Q_PROPERTY(QString quickServicesNote READ quickServicesNote NOTIFY languageChanged)
    Q_PROPERTY(QString domains READ domains NOTIFY languageChanged)
    Q_PROPERTY(QString ipCidr READ ipCidr NOTIFY languageChanged)
    Q_PROPERTY(QString cancel READ cancel NOTIFY languageChanged)
    Q_PROPERTY(QString save READ save NOTIFY languageChanged)
    Q_PROPERTY(QString domainsHint READ domainsHint NOTIFY languageChanged)
    Q_PROPERTY(QString ipHint READ ipHint NOTIFY languageChanged)

public:
    // The default argument lets the QML engine create the singleton itself, as the class offers no
    // static create() function.
    explicit RoutingTexts(QObject *parent = nullptr);

    QString searchApps() const { return routing_texts::searchApps.in(l()); }
    QString loadMore() const { return routing_texts::loadMore.in(l()); }
    QString nothingFound() const { return routing_texts::nothingFound.in(l()); }
    QString reset() const { return routing_texts::reset.in(l()); }
    QString apply() const { return routing_texts::apply.in(l()); }
    QString refresh() const { return routing_texts::refresh.in(l()); }
    // Returns the text with %1 still in it; for an app called Notes, arg turns "Remove %1" into
    // "Remove Notes".
    QString removeNamedApp() const { return routing_texts::removeNamedApp.in(l()); }
    QString close() const { return routing_texts::close.in(l()); }
    QString exceptionsTitle() const { return routing_texts::exceptionsTitle.in(l()); }
    QString exceptionsLine() const { return routing_texts::exceptionsLine.in(l()); }
    QString quickServices() const { return routing_texts::quickServices.in(l()); }
    QString quickServicesNote() const { return routing_texts::quickServicesNote.in(l()); }
    QString domains() const { return routing_texts::domains.in(l()); }
    QString ipCidr() const { return routing_texts::ipCidr.in(l()); }
    QString cancel() const { return routing_texts::cancel.in(l()); }
    QString save() const { return routing_texts::save.in(l()); }
    // Sample input, the same in every language, one entry per line: a plain domain, a wildcard and
    // a single host name.
    QString domainsHint() const { return QStringLiteral("example.com\n*.example.org\nmail.google.com"); }
    QString ipHint() const { return QStringLiteral("1.2.3.4\n10.10.0.0/16\n2001:db8::/32"); }
};

} // namespace tavin
