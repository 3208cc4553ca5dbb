#include "frame/settings_screen_state.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "settings/frame_texts.h"
#include "settings/settings_store.h"
#include "ui/ui_routes.h"

namespace tavin {

namespace ft = frame_texts;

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
    return {};
}

class StoreSettingsScreenStore : public SettingsScreenStore {
public:
    QCoro::Task<bool> readAutoStart() override { return store().readAutoStart(); }
    QCoro::Task<> saveAutoStart(bool on) override { return store().saveAutoStart(on); }
    QCoro::Task<bool> readAutoReconnect() override { return store().readAutoReconnect(); }
    QCoro::Task<> saveAutoReconnect(bool on) override { return store().saveAutoReconnect(on); }
    QCoro::Task<bool> readKillSwitch() override { return store().readKillSwitch(); }
    QCoro::Task<> saveKillSwitch(bool on) override { return store().saveKillSwitch(on); }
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

SettingsScreenServices processSettingsScreenServices(UiHost *ui)
{
    static StoreSettingsScreenStore store;
    static AppearanceLanguage language;
    SettingsScreenServices s;
    s.ui = ui;
    s.store = &store;
    s.language = &language;
    s.makeAutostart = [] { return std::make_shared<AutostartService>(AutostartDesktopEntry::forRunningApplication()); };
    return s;
}

SettingsScreenState::SettingsScreenState(QObject *parent)
    : SettingsScreenState(ScreenServices<SettingsScreenServices>::make(), parent)
{
}

SettingsScreenState::SettingsScreenState(SettingsScreenServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Texts follow the application language while the screen is shown.
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this, [this]() {
        emit textsChanged();
        emit autostartChanged();
        emit autoRecoveryChanged();
        emit leakProtectionChanged();
        emit languageChanged();
        onDependenciesChanged();
    });
}

SettingsScreenState::~SettingsScreenState() { m_disposed = true; }

void SettingsScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    setChosenLocale(m_services.language->current());
    m_autostart = m_services.makeAutostart();
    onDependenciesChanged();
    spawnLogged(loadSettings(), QStringLiteral("Settings load"));
}

QCoro::Task<> SettingsScreenState::loadSettings()
{
    QPointer<SettingsScreenState> self(this);
    SettingsScreenStore *store = m_services.store;
    auto autostart = m_autostart;
    bool storedAutoStart = co_await store->readAutoStart();
    const bool autoReconnect = co_await store->readAutoReconnect();
    const bool killSwitch = co_await store->readKillSwitch();
    const std::optional<QString> locale = co_await store->readLocale();

    std::optional<QString> autostartError;
    const AutostartResult state = co_await autostart->readState();
    if (state.success) {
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
        autostartError = state.error;
    }
    if (!self || m_disposed)
        co_return;
    setAutostart(storedAutoStart, m_autostartBusy, autostartError);
    setAutoRecovery(autoReconnect);
    setLeakProtection(killSwitch);
    setChosenLocale(normalizeAppLanguage(locale));
}

QCoro::Task<> SettingsScreenState::changeLanguageTask(QString code)
{
    QPointer<SettingsScreenState> self(this);
    const std::optional<QString> requested = code.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(code);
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
        showSaveFailed();
    }
}

QCoro::Task<> SettingsScreenState::toggleAutostartTask(bool enabled)
{
    if (m_autostartBusy)
        co_return;
    QPointer<SettingsScreenState> self(this);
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
    setAutostart(result.enabled, false, result.error);
    const Tr4 &text = enabled ? ft::autostartEnableFailed : ft::autostartDisableFailed;
    if (m_services.ui)
        m_services.ui->showSnack(text.in(l()), SnackOptions::seconds(4));
}

QCoro::Task<> SettingsScreenState::toggleAutoReconnectTask(bool enabled)
{
    setAutoRecovery(enabled);
    return saveSwitch(enabled, ++m_autoRecoveryGeneration, false);
}

QCoro::Task<> SettingsScreenState::toggleKillSwitchTask(bool enabled)
{
    setLeakProtection(enabled);
    return saveSwitch(enabled, ++m_leakGeneration, true);
}

QCoro::Task<> SettingsScreenState::saveSwitch(bool enabled, quint64 generation, bool leak)
{
    QPointer<SettingsScreenState> self(this);
    SettingsScreenStore *store = m_services.store;
    // Chosen outside the co_await: g++ 12 miscompiles a conditional there.
    const auto write = [store, leak, enabled] {
        return leak ? store->saveKillSwitch(enabled) : store->saveAutoReconnect(enabled);
    };
    const Outcome<void> saved = co_await outcomeOf(write());
    if (!saved.failure)
        co_return;
    logError(leak ? QStringLiteral("⚠️ Could not save leak protection: ")
                  : QStringLiteral("⚠️ Could not save auto-recovery: "),
             saved.failure);
    // The switch shows what is stored, never a protection that is not on.
    bool stored = !enabled;
    try {
        if (leak)
            stored = co_await store->readKillSwitch();
        else
            stored = co_await store->readAutoReconnect();
    } catch (...) {
    }
    if (!self || m_disposed)
        co_return;
    const quint64 latest = leak ? m_leakGeneration : m_autoRecoveryGeneration;
    if (generation == latest) {
        if (leak)
            setLeakProtection(stored);
        else
            setAutoRecovery(stored);
    }
    showSaveFailed();
}

QCoro::Task<> SettingsScreenState::openAccount(bool openTopUp, bool openAccountSecurity)
{
    if (!m_services.ui)
        co_return;
    QVariantMap flags{{QStringLiteral("openTopUp"), openTopUp},
                      {QStringLiteral("openAccountSecurity"), openAccountSecurity}};
    UiHost *host = m_services.ui;
    co_await host->openAndWait(ui_routes::account, flags);
}

void SettingsScreenState::onDependenciesChanged()
{
    if (m_started)
        emit languageChanged();
}

void SettingsScreenState::showSaveFailed()
{
    if (m_services.ui)
        m_services.ui->showSnack(ft::settingsSaveFailed.in(l()), SnackOptions::seconds(4));
}

void SettingsScreenState::setAutostart(bool enabled, bool busy, std::optional<QString> error)
{
    if (m_autostartEnabled == enabled && m_autostartBusy == busy && m_autostartError == error)
        return;
    m_autostartEnabled = enabled;
    m_autostartBusy = busy;
    m_autostartError = std::move(error);
    emit autostartChanged();
}

void SettingsScreenState::setAutoRecovery(bool on)
{
    setIfChanged(this, m_autoRecovery, on, &SettingsScreenState::autoRecoveryChanged);
}

void SettingsScreenState::setLeakProtection(bool on)
{
    setIfChanged(this, m_leakProtection, on, &SettingsScreenState::leakProtectionChanged);
}

void SettingsScreenState::setChosenLocale(std::optional<AppLanguage> locale)
{
    setIfChanged(this, m_chosenLocale, locale, &SettingsScreenState::languageChanged);
}

QString SettingsScreenState::autostartSubtitle() const
{
    if (m_autostartBusy)
        return ft::autostartChecking.in(l());
    if (m_autostartError)
        return ft::autostartNeedsRepair.in(l());
    return (m_autostartEnabled ? ft::autostartOn : ft::autostartOff).in(l());
}

QString SettingsScreenState::autoRecoverySubtitle() const
{
    return (m_autoRecovery ? ft::autoRecoveryOn : ft::autoRecoveryOff).in(l());
}

QString SettingsScreenState::leakProtectionSubtitle() const
{
    return (m_leakProtection ? ft::leakProtectionOn : ft::leakProtectionOff).in(l());
}

QString SettingsScreenState::languageName() const
{
    return m_chosenLocale ? ownLanguageName(*m_chosenLocale) : ft::languageSystemOption.in(l());
}

QString SettingsScreenState::languageSubtitle() const
{
    if (!m_chosenLocale)
        return ft::languageSystemSubtitle.in(l());
    return ft::languageChosenPrefix.in(l()) + ownLanguageName(*m_chosenLocale);
}

QVariantList SettingsScreenState::languageOptions() const
{
    QVariantList options;
    auto add = [&](const QString &code, const QString &name) {
        options << QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
    };
    add(QString(), ft::languageSystemOption.in(l()));
    for (AppLanguage language : {AppLanguage::en, AppLanguage::ru, AppLanguage::zh, AppLanguage::ar})
        add(languageCodeOf(language), ownLanguageName(language));
    return options;
}

QString SettingsScreenState::effectiveLanguageCode() const
{
    if (m_chosenLocale)
        return languageCodeOf(*m_chosenLocale);
    return l().localeName().replace(QLatin1Char('_'), QLatin1Char('-')).section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace tavin
