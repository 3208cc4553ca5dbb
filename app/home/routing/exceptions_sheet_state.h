#pragma once

// The Exceptions sheet's working copies: the chosen quick services and
// regions and the two editors' texts. Nothing outside the sheet changes
// while it is open; Save closes the route with result().

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tavin {

// What Save returns.
struct RoutingExceptions {
    QStringList countries;
    QStringList domains;
    QStringList ipRules;
    QStringList serviceIds;

    QVariantMap toVariant() const;
    // None unless the value came from toVariant().
    static std::optional<RoutingExceptions> fromVariant(const QVariant &value);
    bool operator==(const RoutingExceptions &) const = default;
};

class ExceptionsSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(QVariantList serviceTiles READ serviceTiles NOTIFY changed)
    Q_PROPERTY(QVariantList regionTiles READ regionTiles NOTIFY changed)
    Q_PROPERTY(QString domainsText READ domainsText WRITE setDomainsText NOTIFY changed)
    Q_PROPERTY(QString ipRulesText READ ipRulesText WRITE setIpRulesText NOTIFY changed)
    // Why Save was refused (empty: nothing to say); cleared by an edit of the IP rules.
    Q_PROPERTY(QString ipRulesError READ ipRulesError NOTIFY ipRulesErrorChanged)

public:
    ExceptionsSheetState(QStringList countries, QStringList serviceIds, const QStringList &domains,
                         const QStringList &ipRules, QObject *parent = nullptr);

    QVariantList serviceTiles() const;
    QVariantList regionTiles() const;
    QString domainsText() const { return m_domainsText; }
    void setDomainsText(const QString &text);
    QString ipRulesText() const { return m_ipRulesText; }
    void setIpRulesText(const QString &text);
    QString ipRulesError() const { return m_ipRulesError; }

    Q_INVOKABLE void toggleService(const QString &id);
    Q_INVOKABLE void toggleRegion(const QString &code);
    // Save's check: false, with ipRulesError set, when an IP rule is /0 or /1.
    Q_INVOKABLE bool checkRules();
    RoutingExceptions exceptions() const;
    // For the route's close().
    Q_INVOKABLE QVariantMap result() const { return exceptions().toVariant(); }

signals:
    void changed();
    void ipRulesErrorChanged();

private:
    QStringList m_countries;
    QStringList m_serviceIds;
    QString m_domainsText;
    QString m_ipRulesText;
    QString m_ipRulesError;
};

} // namespace tavin
