#include "settings/settings_store.h"

#include "core/changed_value.h"
#include "settings/normalize_rule_list.h"
#include "settings/preferences_store.h"

#include <QSet>

namespace tavin {

namespace keys = settings_keys;

namespace {

PreferencesStore &prefs() { return PreferencesStore::instance(); }

QString key(const char *name) { return QString::fromLatin1(name); }

} // namespace

QStringList orderedSet(const QStringList &items)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &item : items) {
        if (!seen.contains(item)) {
            seen.insert(item);
            out.append(item);
        }
    }
    return out;
}

SettingsStore &SettingsStore::instance()
{
    static SettingsStore *store = new SettingsStore;
    return *store;
}

void SettingsStore::publishAutoReconnect(bool value)
{
    setIfChanged(this, m_autoReconnect, value, &SettingsStore::autoReconnectChanged);
}

void SettingsStore::publishKillSwitch(bool value)
{
    setIfChanged(this, m_killSwitch, value, &SettingsStore::killSwitchChanged);
}

std::optional<QString> SettingsStore::readOptionalText(const char *name) { return prefs().text(key(name)); }

void SettingsStore::saveOptionalText(const char *name, const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        prefs().remove(key(name));
    else
        prefs().setText(key(name), *value);
}

QStringList SettingsStore::readList(const char *name) { return prefs().textList(key(name)).value_or(QStringList()); }

QCoro::Task<QString> SettingsStore::readThemeMode()
{
    prefs().text(key(keys::themeMode));
    co_return QStringLiteral("dark");
}

QCoro::Task<std::optional<QString>> SettingsStore::readLocale() { co_return readOptionalText(keys::locale); }

QCoro::Task<> SettingsStore::saveLocale(std::optional<QString> code)
{
    saveOptionalText(keys::locale, code);
    co_return;
}

QCoro::Task<bool> SettingsStore::readAutoStart() { co_return prefs().boolean(key(keys::autoStart)).value_or(false); }

QCoro::Task<> SettingsStore::saveAutoStart(bool enabled)
{
    prefs().setBoolean(key(keys::autoStart), enabled);
    co_return;
}

QCoro::Task<bool> SettingsStore::readAutoReconnect()
{
    const bool value = prefs().boolean(key(keys::autoReconnect)).value_or(false);
    publishAutoReconnect(value);
    co_return value;
}

QCoro::Task<> SettingsStore::saveAutoReconnect(bool enabled)
{
    prefs().setBoolean(key(keys::autoReconnect), enabled);
    publishAutoReconnect(enabled);
    co_return;
}

QCoro::Task<bool> SettingsStore::readKillSwitch()
{
    const bool value = prefs().boolean(key(keys::killSwitch)).value_or(false);
    publishKillSwitch(value);
    co_return value;
}

QCoro::Task<> SettingsStore::saveKillSwitch(bool enabled)
{
    prefs().setBoolean(key(keys::killSwitch), enabled);
    publishKillSwitch(enabled);
    co_return;
}

QCoro::Task<QString> SettingsStore::readAppBypassMode()
{
    co_return prefs().text(key(keys::appBypassMode)).value_or(QStringLiteral("disabled"));
}

QCoro::Task<> SettingsStore::saveAppBypassMode(QString mode)
{
    static const QStringList modes{QStringLiteral("disabled"), QStringLiteral("bypassSelected"),
                                   QStringLiteral("vpnOnlySelected")};
    prefs().setText(key(keys::appBypassMode), modes.contains(mode) ? mode : QStringLiteral("disabled"));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readExcludedApps() { co_return readList(keys::excludedApps); }

QCoro::Task<> SettingsStore::saveExcludedApps(QStringList ids)
{
    prefs().setTextList(key(keys::excludedApps), normalizeRuleList(ids));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readBypassServiceIds() { co_return readList(keys::bypassServiceIds); }

QCoro::Task<> SettingsStore::saveBypassServiceIds(QStringList ids)
{
    prefs().setTextList(key(keys::bypassServiceIds), normalizeRuleList(ids));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readBypassIpRules() { co_return readList(keys::bypassIpRules); }

QCoro::Task<> SettingsStore::saveBypassIpRules(QStringList rules)
{
    prefs().setTextList(key(keys::bypassIpRules), normalizeRuleList(rules));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readBypassDomains() { co_return readList(keys::bypassDomains); }

QCoro::Task<> SettingsStore::saveBypassDomains(QStringList domains)
{
    prefs().setTextList(key(keys::bypassDomains), normalizeRuleList(domains));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readBypassCountries()
{
    const auto stored = prefs().text(key(keys::bypassCountries));
    if (!stored || stored->isEmpty())
        co_return QStringList();
    QStringList parts;
    for (const QString &part : stored->split(QLatin1Char(',')))
        parts.append(part.trimmed());
    co_return orderedSet(parts);
}

QCoro::Task<> SettingsStore::saveBypassCountries(QStringList codes)
{
    prefs().setText(key(keys::bypassCountries), orderedSet(codes).join(QLatin1Char(',')));
    co_return;
}

QCoro::Task<std::optional<DiagnosticServerCandidate>> SettingsStore::readLastSuccessfulDiagnosticServer()
{
    const QString name = key(keys::lastSuccessfulDiagnosticServer);
    const auto stored = prefs().text(name);
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    const auto decoded = parseJson(*stored);
    if (!decoded || !decoded->is_object()) {
        prefs().remove(name);
        co_return std::nullopt;
    }
    try {
        co_return DiagnosticServerCandidate::fromStoredJson(*decoded);
    } catch (const DiagnosticServerCandidateTypeError &) {
    }
    prefs().remove(name);
    co_return std::nullopt;
}

QCoro::Task<> SettingsStore::saveLastSuccessfulDiagnosticServer(DiagnosticServerCandidate candidate)
{
    prefs().setText(key(keys::lastSuccessfulDiagnosticServer), compactJson(candidate.toJson()));
    co_return;
}

QCoro::Task<std::optional<QString>> SettingsStore::readAuthMethod() { co_return readOptionalText(keys::authMethod); }

QCoro::Task<> SettingsStore::saveAuthMethod(std::optional<QString> method)
{
    saveOptionalText(keys::authMethod, method);
    co_return;
}

QCoro::Task<std::optional<QString>> SettingsStore::readAuthIdentity()
{
    co_return readOptionalText(keys::authIdentity);
}

QCoro::Task<> SettingsStore::saveAuthIdentity(std::optional<QString> identity)
{
    saveOptionalText(keys::authIdentity, identity);
    co_return;
}

} // namespace tavin
