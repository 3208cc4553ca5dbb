#pragma once

// The settings screen's state (route "settings"): language, start at login,
// one switch per row of settings_switches (settings/settings_switches.h), and
// the account entries of the devices panel. The devices panel, the support section and the report actions are
// their areas' own states (DevicesPanelState, SupportSectionState,
// SupportReportsState); the screen hands the support section its language.
// Its UI effects go through the UiHost; its texts follow the application
// language.

#include "frame/autostart_service.h"
#include "settings/app_localizations.h"
#include "settings/settings_switches.h"
#include "ui/ui_host.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmllist.h>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tavin {

// The stored values the screen shows and changes.
class SettingsScreenStore {
public:
    virtual ~SettingsScreenStore() = default;
    virtual QCoro::Task<bool> readAutoStart() = 0;
    virtual QCoro::Task<> saveAutoStart(bool on) = 0;
    virtual QCoro::Task<bool> readSwitch(const SettingsSwitch &row) = 0;
    virtual QCoro::Task<> saveSwitch(const SettingsSwitch &row, bool on) = 0;
    virtual QCoro::Task<std::optional<QString>> readLocale() = 0;
};

// The application's language.
class SettingsScreenLanguage {
public:
    virtual ~SettingsScreenLanguage() = default;
    // The chosen language now (none: the system's).
    virtual std::optional<AppLanguage> current() const = 0;
    // Stores the choice and switches the application's language.
    virtual QCoro::Task<> choose(std::optional<QString> code) = 0;
};

// What the screen uses. QML makes the screen with its default constructor,
// which takes these from ScreenServices<SettingsScreenServices>
// (core/screen_services.h): the frame provides SettingsScreenServices::process.
// The store and the language outlive the screen.
struct SettingsScreenServices {
    UiHost *ui = nullptr;
    SettingsScreenStore *store = nullptr;
    SettingsScreenLanguage *language = nullptr;
    // The start-at-login entry, made when the screen starts.
    std::function<std::shared_ptr<AutostartService>()> makeAutostart;

    // The process's stores and language over the window's host, and the
    // running application's autostart entry.
    static SettingsScreenServices process(UiHost *ui);
};

class SettingsScreenState;

// One switch of the screen, a row of settings_switches: what is stored, its
// texts in the current language, its change.
class SettingsSwitchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings screen")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool checked READ checked NOTIFY changed)

public:
    SettingsSwitchState(const SettingsSwitch &row, SettingsScreenState *screen);

    const SettingsSwitch &row() const { return m_row; }
    QString name() const { return QString::fromLatin1(m_row.name); }
    QString iconName() const { return QString::fromLatin1(m_row.icon); }
    QString title() const;
    QString subtitle() const;
    bool checked() const { return m_checked; }

    Q_INVOKABLE void toggle(bool on);

signals:
    void changed();

private:
    friend class SettingsScreenState;
    void setChecked(bool on);

    const SettingsSwitch &m_row;
    SettingsScreenState *m_screen;
    bool m_checked = false;
    // Counts the changes, so a failed one returns the switch only when no later one followed.
    quint64 m_generation = 0;
};

class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool autostartEnabled READ autostartEnabled NOTIFY autostartChanged)
    Q_PROPERTY(bool autostartBusy READ autostartBusy NOTIFY autostartChanged)
    Q_PROPERTY(bool autostartNeedsRepair READ autostartNeedsRepair NOTIFY autostartChanged)
    Q_PROPERTY(QString autostartSubtitle READ autostartSubtitle NOTIFY autostartChanged)
    // One per row of settings_switches, in their order.
    Q_PROPERTY(QQmlListProperty<tavin::SettingsSwitchState> switches READ switchList CONSTANT)
    // "" (follow the system), "en", "ru", "zh" or "ar".
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)
    Q_PROPERTY(QString languageSubtitle READ languageSubtitle NOTIFY languageChanged)
    // [{code, name}] in menu order.
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY textsChanged)
    // The screen's fixed texts by key, in the current language.
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY textsChanged)
    // The language the support section shows its info in: the chosen one,
    // else the interface's; "" until the screen has started.
    Q_PROPERTY(QString supportLanguageCode READ supportLanguageCode NOTIFY languageChanged)

public:
    // From QML: over ScreenServices<SettingsScreenServices>.
    explicit SettingsScreenState(QObject *parent = nullptr);
    explicit SettingsScreenState(SettingsScreenServices services, QObject *parent = nullptr);
    ~SettingsScreenState() override;

    // Screen start: the chosen locale, the autostart service, then loadSettings (not awaited).
    Q_INVOKABLE void start();
    QCoro::Task<> loadSettings();

    Q_INVOKABLE void changeLanguage(const QString &code)
    {
        spawnLogged(changeLanguageTask(code), QStringLiteral("Language change"));
    }
    Q_INVOKABLE void toggleAutostart(bool enabled)
    {
        spawnLogged(toggleAutostartTask(enabled), QStringLiteral("Auto start change"));
    }
    void toggleSwitch(const SettingsSwitch &row, bool enabled)
    {
        spawnLogged(toggleSwitchTask(row, enabled), QStringLiteral("Switch change"));
    }
    Q_INVOKABLE void openBalanceTopUp() { spawnLogged(openAccount(true, false), QStringLiteral("Open top-up")); }
    Q_INVOKABLE void openAccountSecurity()
    {
        spawnLogged(openAccount(false, true), QStringLiteral("Open account security"));
    }
    // The application language changed while the screen is shown.
    Q_INVOKABLE void onDependenciesChanged();

    QCoro::Task<> changeLanguageTask(QString code);
    QCoro::Task<> toggleAutostartTask(bool enabled);
    // Shows the new value at once and stores it; on failure the switch
    // returns to the stored value (never showing a protection that is not on).
    QCoro::Task<> toggleSwitchTask(const SettingsSwitch &row, bool enabled);
    QCoro::Task<> openAccount(bool openTopUp, bool openAccountSecurity);

    Q_INVOKABLE QString effectiveLanguageCode() const;
    QString supportLanguageCode() const { return m_started ? effectiveLanguageCode() : QString(); }

    bool autostartEnabled() const { return m_autostartEnabled; }
    bool autostartBusy() const { return m_autostartBusy; }
    bool autostartNeedsRepair() const { return m_autostartError.has_value(); }
    const std::optional<QString> &autostartError() const { return m_autostartError; }
    QString autostartSubtitle() const;
    const QList<SettingsSwitchState *> &switches() const { return m_switches; }
    QQmlListProperty<SettingsSwitchState> switchList()
    {
        return QQmlListProperty<SettingsSwitchState>(this, &m_switches);
    }
    SettingsSwitchState *switchState(const SettingsSwitch &row) const;
    std::optional<AppLanguage> chosenLocale() const { return m_chosenLocale; }
    QString languageCode() const { return m_chosenLocale ? languageCodeOf(*m_chosenLocale) : QString(); }
    QString languageName() const;
    QString languageSubtitle() const;
    QVariantList languageOptions() const;
    bool rightToLeft() const { return l().isRightToLeft(); }

signals:
    void autostartChanged();
    void languageChanged();
    void textsChanged();

private:
    const AppLocalizations &l() const { return currentAppLocalizations(); }
    bool shown() const { return !m_disposed; }
    void setAutostart(bool enabled, bool busy, std::optional<QString> error);
    void setChosenLocale(std::optional<AppLanguage> locale);
    // Says at once why the change was not saved (settings/settings_save_failure.h).
    void showSaveFailed(const std::exception_ptr &failure);

    SettingsScreenServices m_services;
    std::shared_ptr<AutostartService> m_autostart;
    bool m_started = false;
    bool m_disposed = false;

    bool m_autostartEnabled = false;
    bool m_autostartBusy = false;
    std::optional<QString> m_autostartError;
    QList<SettingsSwitchState *> m_switches;
    std::optional<AppLanguage> m_chosenLocale;
    quint64 m_languageGeneration = 0;
};

} // namespace tavin
