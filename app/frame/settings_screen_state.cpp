/*
 * Holds what the settings screen shows and carries its changes to the store, the language setting
 * and the autostart service. start() shows the current language at once and spawns loadSettings,
 * which reads the rest and applies it together. Switch and language changes show before they are
 * saved and are set back if the save fails, while autostart shows a busy state until its service
 * answers. The tasks can outlive the screen, so they check a QPointer and m_disposed after
 * waiting, before they touch it again.
 */
#include "frame/settings_screen_state.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "settings/frame_texts.h"
#include "settings/settings_save_failure.h"
#include "settings/settings_store.h"
#include "ui/ui_routes.h"

namespace tavin {

namespace {

// Language names are written in their own language.
QString ownLanguageName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::en: return QStringLiteral("English");
    case AppLanguage::ru: return QStringLiteral("Русский");
    case AppLanguage::zh: return QStringLiteral("中文");
    case AppLanguage::ar: return QStringLiteral("العربية");
    }
    // Reached only by a value outside the four languages, which then has an empty name.
    return {};
}

// Keeps no state and looks the store up on each call, so one instance can serve every screen.
class StoreSettingsScreenStore : public SettingsScreenStore {
public:
    QCoro::Task<bool> readAutoStart() override { return store().readAutoStart(); }
    QCoro::Task<> saveAutoStart(bool on) override { return store().saveAutoStart(on); }
    QCoro::Task<bool> readSwitch(const SettingsSwitch &row) override { return store().readSwitch(row); }
    QCoro::Task<> saveSwitch(const SettingsSwitch &row, bool on) override { return store().saveSwitch(row, on); }
    QCoro::Task<std::optional<QString>> readLocale() override { return store().readLocale(); }

private:
    static SettingsStore &store() { return SettingsStore::instance(); }
};

class AppearanceLanguage : public SettingsScreenLanguage {
public:
    std::optional<AppLanguage> current() const override { return AppearanceSettings::instance().locale(); }
    QCoro::Task<> choose(std::optional<QString> code) override
    {
        return AppearanceSettings::instance().setLocale(std::move(code));
    }
};

} // namespace

SettingsScreenServices SettingsScreenServices::process(UiHost *ui)
{
    // Static because the returned struct holds bare pointers to both; they have to outlive every
    // screen and every save still running.
    static StoreSettingsScreenStore store;
    static AppearanceLanguage language;
    SettingsScreenServices s;
    s.ui = ui;
    s.store = &store;
    s.language = &language;
    // A factory, so each screen that starts gets its own service. Shared ownership lets a running
    // task keep it after the screen is gone.
    s.makeAutostart = [] { return std::make_shared<AutostartService>(AutostartDesktopEntry::forRunningApplication()); };
    return s;
}

SettingsScreenState::SettingsScreenState(QObject *parent)
    : SettingsScreenState(ScreenServices<SettingsScreenServices>::make(), parent)
{
}

// The screen is also the QObject parent, so it deletes this object and m_screen does not dangle.
SettingsSwitchState::SettingsSwitchState(const SettingsSwitch &row, SettingsScreenState *screen)
    : QObject(screen), m_row(row), m_screen(screen)
{
}

QString SettingsSwitchState::title() const { return m_row.title.current(); }

// Depends on m_checked as well as the language, so the changed signal has to follow either one.
QString SettingsSwitchState::subtitle() const { return (m_checked ? m_row.on : m_row.off).current(); }

void SettingsSwitchState::toggle(bool on) { m_screen->toggleSwitch(m_row, on); }

void SettingsSwitchState::setChecked(bool on) { setIfChanged(this, m_checked, on, &SettingsSwitchState::changed); }

SettingsScreenState::SettingsScreenState(SettingsScreenServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Appended in the order of settings_switches::all; loadSettings matches stored values to
    // switches by that position.
    for (const SettingsSwitch *row : settings_switches::all)
        m_switches.append(new SettingsSwitchState(*row, this));
    // Texts follow the application language while the screen is shown.
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this, [this]() {
        emit textsChanged();
        emit autostartChanged();
        for (SettingsSwitchState *view : std::as_const(m_switches))
            emit view->changed();
        emit languageChanged();
        onDependenciesChanged();
    });
}

// Compares addresses, not contents: an equal copy of a row finds nothing and gives nullptr.
SettingsSwitchState *SettingsScreenState::switchState(const SettingsSwitch &row) const
{
    for (SettingsSwitchState *view : m_switches)
        if (&view->row() == &row)
            return view;
    return nullptr;
}

// A QPointer is cleared only later, in the QObject destructor; the flag covers the time until
// then. Tasks test the pointer first, because the flag is itself a member of the screen.
SettingsScreenState::~SettingsScreenState() { m_disposed = true; }

void SettingsScreenState::start()
{
    // A second call would replace the autostart service and load everything again.
    if (m_started)
        return;
    m_started = true;
    setChosenLocale(m_services.language->current());
    m_autostart = m_services.makeAutostart();
    onDependenciesChanged();
    spawnLogged(loadSettings(), QStringLiteral("Settings load"));
}

// Gathers all values in locals and applies them after the last wait, so the screen never shows a
// half-loaded mix. A store read that throws ends the task with nothing applied.
QCoro::Task<> SettingsScreenState::loadSettings()
{
    QPointer<SettingsScreenState> self(this);
    // Copied out of the members because the screen may be destroyed during the waits below.
    SettingsScreenStore *store = m_services.store;
    auto autostart = m_autostart;
    bool storedAutoStart = co_await store->readAutoStart();
    std::vector<bool> stored;
    for (const SettingsSwitch *row : settings_switches::all) {
        const bool value = co_await store->readSwitch(*row);
        stored.push_back(value);
    }
    const std::optional<QString> locale = co_await store->readLocale();

    std::optional<QString> autostartError;
    const AutostartResult state = co_await autostart->readState();
    if (state.success) {
        // The state the service reports wins over the stored one: stored true with a reported
        // false saves false and shows false. If that save fails, the reported state is still
        // shown.
        if (state.enabled != storedAutoStart) {
            try {
                co_await store->saveAutoStart(state.enabled);
            } catch (...) {
                logError(QStringLiteral("⚠️ Could not store the verified auto start state: "),
                         std::current_exception());
            }
        }
        storedAutoStart = state.enabled;
    } else {
        // The stored value stays on show, and the error turns the subtitle into the repair text.
        autostartError = state.error;
    }
    if (!self || m_disposed)
        co_return;
    // Passes the present busy flag on, so a toggle running meanwhile keeps its busy state.
    setAutostart(storedAutoStart, m_autostartBusy, autostartError);
    for (qsizetype i = 0; i < m_switches.size(); ++i)
        m_switches[i]->setChecked(stored[size_t(i)]);
    setChosenLocale(normalizeAppLanguage(locale));
}

QCoro::Task<> SettingsScreenState::changeLanguageTask(QString code)
{
    QPointer<SettingsScreenState> self(this);
    // A blank code means the system language and is passed on as no value.
    const std::optional<QString> requested = code.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(code);
    // Marks this choice as the latest. If Russian takes 1 and Chinese then takes 2, a late failure
    // of Russian finds 2, leaves Chinese on show and only reports the failed save.
    const quint64 generation = ++m_languageGeneration;
    setChosenLocale(normalizeAppLanguage(requested));
    SettingsScreenLanguage *language = m_services.language;
    const Outcome<void> saved = co_await outcomeOf(language->choose(requested));
    if (!self || m_disposed)
        co_return;
    if (saved.failure) {
        logError(QStringLiteral("⚠️ Could not save the language: "), saved.failure);
        if (generation == m_languageGeneration)
            setChosenLocale(m_services.language->current());
        showSaveFailed(saved.failure);
    }
}

QCoro::Task<> SettingsScreenState::toggleAutostartTask(bool enabled)
{
    // Drops a toggle that comes while another is running. The flag is set below before the first
    // wait, so two calls cannot both pass.
    if (m_autostartBusy)
        co_return;
    QPointer<SettingsScreenState> self(this);
    // Keeps the old on/off value and clears the last error while the service works.
    setAutostart(m_autostartEnabled, true, std::nullopt);
    auto autostart = m_autostart;
    SettingsScreenStore *store = m_services.store;
    const AutostartResult result = co_await autostart->setEnabled(enabled);
    if (!self || m_disposed)
        co_return;
    if (result.success) {
        try {
            co_await store->saveAutoStart(enabled);
        } catch (...) {
            // The entry is the truth; the preference only mirrors it.
            logError(QStringLiteral("⚠️ Could not store the auto start state: "), std::current_exception());
        }
        if (!self || m_disposed)
            co_return;
        setAutostart(enabled, false, m_autostartError);
        co_return;
    }
    // Shows the state the service reports, which need not be the opposite of what was asked.
    setAutostart(result.enabled, false, result.error);
    const Tr4 &text = enabled ? frame_texts::autostartEnableFailed : frame_texts::autostartDisableFailed;
    if (m_services.ui)
        m_services.ui->showSnack(text.in(l()), SnackOptions::seconds(4));
}

QCoro::Task<> SettingsScreenState::toggleSwitchTask(const SettingsSwitch &row, bool enabled)
{
    SettingsSwitchState *view = switchState(row);
    if (!view)
        co_return;
    QPointer<SettingsScreenState> self(this);
    // Shown before the save, so the switch answers at once.
    view->setChecked(enabled);
    // Counted per switch, so toggling one does not stop another from being set back.
    const quint64 generation = ++view->m_generation;
    SettingsScreenStore *store = m_services.store;
    const Outcome<void> saved = co_await outcomeOf(store->saveSwitch(row, enabled));
    // Leaves without touching the screen or the view, so no lifetime check is needed before it.
    if (!saved.failure)
        co_return;
    logError(QStringLiteral("⚠️ Could not save %1: ").arg(QString::fromUtf8(row.title.en).toLower()),
             saved.failure);
    // The switch shows what is stored, never a protection that is not on.
    bool stored = !enabled;
    // If reading back fails too, the opposite of the request stands: a failed switch-on shows off.
    try {
        stored = co_await store->readSwitch(row);
    } catch (...) {
    }
    if (!self || m_disposed)
        co_return;
    // The view belongs to the screen, so its counter may be read only after the check above. A
    // newer toggle keeps its own value.
    if (generation == view->m_generation)
        view->setChecked(stored);
    showSaveFailed(saved.failure);
}

QCoro::Task<> SettingsScreenState::openAccount(bool openTopUp, bool openAccountSecurity)
{
    if (!m_services.ui)
        co_return;
    // Both flags are always sent, also when false.
    QVariantMap flags{{QStringLiteral("openTopUp"), openTopUp},
                      {QStringLiteral("openAccountSecurity"), openAccountSecurity}};
    UiHost *host = m_services.ui;
    co_await host->openAndWait(ui_routes::account, flags);
}

// Silent until start() has run, as the chosen language is not set before that.
void SettingsScreenState::onDependenciesChanged()
{
    if (m_started)
        emit languageChanged();
}

void SettingsScreenState::showSaveFailed(const std::exception_ptr &failure)
{
    // At once, over whatever shows (the start-up's reset notice among them).
    if (m_services.ui)
        m_services.ui->showSnack(settingsSaveFailedText(failure, l()), SnackOptions::seconds(6, true, true));
}

// Sets all three values before the one signal, so a listener never reads a new state with an old
// error. Nothing is emitted when all are equal.
void SettingsScreenState::setAutostart(bool enabled, bool busy, std::optional<QString> error)
{
    if (m_autostartEnabled == enabled && m_autostartBusy == busy && m_autostartError == error)
        return;
    m_autostartEnabled = enabled;
    m_autostartBusy = busy;
    m_autostartError = std::move(error);
    emit autostartChanged();
}

void SettingsScreenState::setChosenLocale(std::optional<AppLanguage> locale)
{
    setIfChanged(this, m_chosenLocale, locale, &SettingsScreenState::languageChanged);
}

QString SettingsScreenState::autostartSubtitle() const
{
    // Busy comes before an error, and an error before on or off: an entry that is enabled but has
    // an error shows the repair text.
    if (m_autostartBusy)
        return frame_texts::autostartChecking.in(l());
    if (m_autostartError)
        return frame_texts::autostartNeedsRepair.in(l());
    return (m_autostartEnabled ? frame_texts::autostartOn : frame_texts::autostartOff).in(l());
}

QString SettingsScreenState::languageName() const
{
    // No chosen language means the system one is followed.
    return m_chosenLocale ? ownLanguageName(*m_chosenLocale) : frame_texts::languageSystemOption.in(l());
}

QString SettingsScreenState::languageSubtitle() const
{
    if (!m_chosenLocale)
        return frame_texts::languageSystemSubtitle.in(l());
    return frame_texts::languageChosenPrefix.in(l()) + ownLanguageName(*m_chosenLocale);
}

QVariantList SettingsScreenState::languageOptions() const
{
    QVariantList options;
    auto add = [&](const QString &code, const QString &name) {
        options << QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
    };
    // The empty code comes back through changeLanguageTask as the system language.
    add(QString(), frame_texts::languageSystemOption.in(l()));
    for (AppLanguage language : {AppLanguage::en, AppLanguage::ru, AppLanguage::zh, AppLanguage::ar})
        add(languageCodeOf(language), ownLanguageName(language));
    return options;
}

QString SettingsScreenState::effectiveLanguageCode() const
{
    if (m_chosenLocale)
        return languageCodeOf(*m_chosenLocale);
    // With no choice made, the language is cut from the locale in use: "zh_Hans_CN" becomes
    // "zh-Hans-CN" and then "zh".
    return l().localeName().replace(QLatin1Char('_'), QLatin1Char('-')).section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace tavin
