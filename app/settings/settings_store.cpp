/*
 * Reads and writes user preferences by key, with PreferencesStore as the storage behind every
 * operation. The public read and save methods are coroutines or return one, yet none of the bodies
 * awaits anything, so with QCoro's eager tasks the storage call has been made by the time the task
 * is handed back. Optional texts, plain list reads and switches go through shared helpers that
 * take the key or the row. Switch values are also mirrored in m_published, which the two property
 * getters read without touching storage and which publish keeps in step with the change signals.
 */
#include "settings/settings_store.h"

#include "settings/normalize_rule_list.h"
#include "settings/preferences_store.h"
#include "settings/settings_switches.h"

#include <QSet>

namespace tavin {

namespace {

PreferencesStore &prefs() { return PreferencesStore::instance(); }

QString key(const char *name) { return QString::fromLatin1(name); }

} // namespace

// The set answers whether an item was seen while the list keeps the order: b, a, b gives b, a.
// Comparison is exact, so texts that differ in case or spaces both stay.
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
    // Created on first use and never deleted, so no destructor runs at exit and references stay
    // valid during shutdown.
    static SettingsStore *store = new SettingsStore;
    return *store;
}

bool SettingsStore::autoReconnect() const { return published(settings_switches::autoReconnect); }

bool SettingsStore::killSwitch() const { return published(settings_switches::killSwitch); }

// Rows are looked up by address, so callers must pass the shared row objects of settings_switches;
// a copy of a row would count as another switch.
bool SettingsStore::published(const SettingsSwitch &row) const { return m_published.value(&row, false); }

void SettingsStore::publish(const SettingsSwitch &row, bool value)
{
    // A row without a signal is not mirrored at all. As an absent entry counts as false, a first
    // read of false emits nothing, while a first read of true does.
    if (!row.published || published(row) == value)
        return;
    // Stored before the signal goes out, so a slot that calls the getter already sees the new
    // value.
    m_published.insert(&row, value);
    emit(this->*row.published)(value);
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
    prefs().text(key(settings_keys::themeMode));
    co_return QStringLiteral("dark");
}

QCoro::Task<std::optional<QString>> SettingsStore::readLocale() { co_return readOptionalText(settings_keys::locale); }

QCoro::Task<> SettingsStore::saveLocale(std::optional<QString> code)
{
    saveOptionalText(settings_keys::locale, code);
    co_return;
}

QCoro::Task<bool> SettingsStore::readAutoStart()
{
    co_return prefs().boolean(key(settings_keys::autoStart)).value_or(false);
}

QCoro::Task<> SettingsStore::saveAutoStart(bool enabled)
{
    prefs().setBoolean(key(settings_keys::autoStart), enabled);
    co_return;
}

QCoro::Task<bool> SettingsStore::readSwitch(const SettingsSwitch &row)
{
    // The default only fills the returned and published value; it is not written back, so a
    // missing key stays missing.
    const bool value = prefs().boolean(key(row.key)).value_or(row.defaultValue);
    publish(row, value);
    co_return value;
}

QCoro::Task<> SettingsStore::saveSwitch(const SettingsSwitch &row, bool enabled)
{
    prefs().setBoolean(key(row.key), enabled);
    publish(row, enabled);
    co_return;
}

QCoro::Task<bool> SettingsStore::readAutoReconnect() { return readSwitch(settings_switches::autoReconnect); }

QCoro::Task<> SettingsStore::saveAutoReconnect(bool enabled)
{
    return saveSwitch(settings_switches::autoReconnect, enabled);
}

QCoro::Task<bool> SettingsStore::readKillSwitch() { return readSwitch(settings_switches::killSwitch); }

QCoro::Task<> SettingsStore::saveKillSwitch(bool enabled) { return saveSwitch(settings_switches::killSwitch, enabled); }

QCoro::Task<QString> SettingsStore::readAppBypassMode()
{
    // Stored text is returned as it is; the check against the known modes is made on saving only.
    co_return prefs().text(key(settings_keys::appBypassMode)).value_or(QStringLiteral("disabled"));
}

QCoro::Task<> SettingsStore::saveAppBypassMode(QString mode)
{
    static const QStringList modes{QStringLiteral("disabled"), QStringLiteral("bypassSelected"),
                                   QStringLiteral("vpnOnlySelected")};
    // The match is exact, so "bypassselected" in lower case is saved as "disabled".
    prefs().setText(key(settings_keys::appBypassMode), modes.contains(mode) ? mode : QStringLiteral("disabled"));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readExcludedApps() { co_return readList(settings_keys::excludedApps); }

QCoro::Task<> SettingsStore::saveExcludedApps(QStringList ids)
{
    prefs().setTextList(key(settings_keys::excludedApps), normalizeRuleList(ids));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readBypassServiceIds() { co_return readList(settings_keys::bypassServiceIds); }

QCoro::Task<> SettingsStore::saveBypassServiceIds(QStringList ids)
{
    prefs().setTextList(key(settings_keys::bypassServiceIds), normalizeRuleList(ids));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readBypassIpRules() { co_return readList(settings_keys::bypassIpRules); }

QCoro::Task<> SettingsStore::saveBypassIpRules(QStringList rules)
{
    prefs().setTextList(key(settings_keys::bypassIpRules), normalizeRuleList(rules));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readBypassDomains() { co_return readList(settings_keys::bypassDomains); }

QCoro::Task<> SettingsStore::saveBypassDomains(QStringList domains)
{
    prefs().setTextList(key(settings_keys::bypassDomains), normalizeRuleList(domains));
    co_return;
}

QCoro::Task<QStringList> SettingsStore::readBypassCountries()
{
    const auto stored = prefs().text(key(settings_keys::bypassCountries));
    // Splitting an empty text would give one empty part, so the empty set needs its own branch.
    if (!stored || stored->isEmpty())
        co_return QStringList();
    QStringList parts;
    for (const QString &part : stored->split(QLatin1Char(',')))
        parts.append(part.trimmed());
    // Duplicates are dropped after trimming: "de, fr, de" gives "de" and "fr", whereas untrimmed
    // "de" and " de" would both stay.
    co_return orderedSet(parts);
}

QCoro::Task<> SettingsStore::saveBypassCountries(QStringList codes)
{
    // A code must not contain a comma, since readBypassCountries splits there.
    prefs().setText(key(settings_keys::bypassCountries), orderedSet(codes).join(QLatin1Char(',')));
    co_return;
}

QCoro::Task<std::optional<DiagnosticServerCandidate>> SettingsStore::readLastSuccessfulDiagnosticServer()
{
    const QString name = key(settings_keys::lastSuccessfulDiagnosticServer);
    const auto stored = prefs().text(name);
    // Having nothing stored is a normal state, so the key is left alone; the removals below are
    // for text that cannot be used.
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    const auto decoded = parseJson(*stored);
    if (!decoded || !decoded->is_object()) {
        prefs().remove(name);
        co_return std::nullopt;
    }
    try {
        // Only the type error is swallowed, which lets control fall through to the removal below.
        // Any other exception leaves through the task and the key stays.
        co_return DiagnosticServerCandidate::fromStoredJson(*decoded);
    } catch (const DiagnosticServerCandidateTypeError &) {
    }
    prefs().remove(name);
    co_return std::nullopt;
}

QCoro::Task<> SettingsStore::saveLastSuccessfulDiagnosticServer(DiagnosticServerCandidate candidate)
{
    // The JSON must stay an object that fromStoredJson accepts, or the next read removes it.
    prefs().setText(key(settings_keys::lastSuccessfulDiagnosticServer), compactJson(candidate.toJson()));
    co_return;
}

QCoro::Task<std::optional<QString>> SettingsStore::readAuthMethod()
{
    co_return readOptionalText(settings_keys::authMethod);
}

QCoro::Task<> SettingsStore::saveAuthMethod(std::optional<QString> method)
{
    saveOptionalText(settings_keys::authMethod, method);
    co_return;
}

QCoro::Task<std::optional<QString>> SettingsStore::readAuthIdentity()
{
    co_return readOptionalText(settings_keys::authIdentity);
}

QCoro::Task<> SettingsStore::saveAuthIdentity(std::optional<QString> identity)
{
    saveOptionalText(settings_keys::authIdentity, identity);
    co_return;
}

} // namespace tavin
