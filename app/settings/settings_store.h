#pragma once

// The one owner of the plain preference keys. Every other module reads and
// writes them through these operations and names only the key. Readers give
// the key's default when it is missing; writers of optional texts remove the
// key for an empty value. autoReconnect and killSwitch follow every read and
// write and notify only on change.
//
// The boolean preferences the settings screen shows are rows of
// settings_switches (settings/settings_switches.h): readSwitch and
// saveSwitch take the row.

#include "settings/diagnostic_server_candidate.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tavin {

namespace settings_keys {
inline constexpr char themeMode[] = "theme_mode";
inline constexpr char locale[] = "locale";
inline constexpr char autoStart[] = "auto_start";
inline constexpr char autoReconnect[] = "auto_reconnect";
inline constexpr char killSwitch[] = "kill_switch";
inline constexpr char appBypassMode[] = "app_bypass_mode";
inline constexpr char excludedApps[] = "excluded_apps";
inline constexpr char bypassServiceIds[] = "bypass_service_ids";
inline constexpr char bypassIpRules[] = "bypass_ip_rules";
inline constexpr char bypassDomains[] = "bypass_domains";
inline constexpr char bypassCountries[] = "bypass_countries";
inline constexpr char lastSuccessfulDiagnosticServer[] = "last_successful_diagnostic_server";
inline constexpr char authMethod[] = "auth_method";
inline constexpr char authIdentity[] = "auth_identity";
} // namespace settings_keys

// A switch of the settings screen (settings/settings_switches.h).
struct SettingsSwitch;

class SettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool autoReconnect READ autoReconnect NOTIFY autoReconnectChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY killSwitchChanged)

public:
    static SettingsStore &instance();

    bool autoReconnect() const;
    bool killSwitch() const;

    // Always "dark"; the stored text is never looked at beyond being read.
    QCoro::Task<QString> readThemeMode();

    QCoro::Task<std::optional<QString>> readLocale();
    QCoro::Task<> saveLocale(std::optional<QString> code);

    QCoro::Task<bool> readAutoStart();
    QCoro::Task<> saveAutoStart(bool enabled);

    // A switch's value (its default when missing); published when it has an observable.
    QCoro::Task<bool> readSwitch(const SettingsSwitch &row);
    QCoro::Task<> saveSwitch(const SettingsSwitch &row, bool enabled);

    QCoro::Task<bool> readAutoReconnect();
    QCoro::Task<> saveAutoReconnect(bool enabled);

    QCoro::Task<bool> readKillSwitch();
    QCoro::Task<> saveKillSwitch(bool enabled);

    // "disabled", "bypassSelected" or "vpnOnlySelected"; any other text is saved as "disabled".
    QCoro::Task<QString> readAppBypassMode();
    QCoro::Task<> saveAppBypassMode(QString mode);

    // The list writers store normalizeRuleList of the list.
    QCoro::Task<QStringList> readExcludedApps();
    QCoro::Task<> saveExcludedApps(QStringList ids);
    QCoro::Task<QStringList> readBypassServiceIds();
    QCoro::Task<> saveBypassServiceIds(QStringList ids);
    QCoro::Task<QStringList> readBypassIpRules();
    QCoro::Task<> saveBypassIpRules(QStringList rules);
    QCoro::Task<QStringList> readBypassDomains();
    QCoro::Task<> saveBypassDomains(QStringList domains);

    // An insertion-ordered set: stored joined by "," (the empty text for an
    // empty set); read back split at "," with each part trimmed, duplicates collapsed.
    QCoro::Task<QStringList> readBypassCountries();
    QCoro::Task<> saveBypassCountries(QStringList codes);

    // A damaged stored value (not JSON, not an object, wrong field types) is removed.
    QCoro::Task<std::optional<DiagnosticServerCandidate>> readLastSuccessfulDiagnosticServer();
    QCoro::Task<> saveLastSuccessfulDiagnosticServer(DiagnosticServerCandidate candidate);

    QCoro::Task<std::optional<QString>> readAuthMethod();
    QCoro::Task<> saveAuthMethod(std::optional<QString> method);
    QCoro::Task<std::optional<QString>> readAuthIdentity();
    QCoro::Task<> saveAuthIdentity(std::optional<QString> identity);

signals:
    void autoReconnectChanged(bool value);
    void killSwitchChanged(bool value);

private:
    SettingsStore() = default;
    // The observable values: false until the first read or write.
    bool published(const SettingsSwitch &row) const;
    void publish(const SettingsSwitch &row, bool value);
    std::optional<QString> readOptionalText(const char *key);
    void saveOptionalText(const char *key, const std::optional<QString> &value);
    QStringList readList(const char *key);

    QHash<const SettingsSwitch *, bool> m_published;
};

// Keeps the first occurrence of each element, in order.
QStringList orderedSet(const QStringList &items);

} // namespace tavin
