#pragma once

// The settings screen's state (route "settings"): language, start at login,
// auto-recovery and leak protection, and the entry points of the devices
// panel, support contacts and report actions that other areas fill in. Its
// UI effects go through the UiHost; its texts follow the application language.

#include "frame/autostart_service.h"
#include "settings/app_localizations.h"
#include "support/report/bug_report_form_state.h"
#include "support/report/bug_report_service.h"
#include "support/report/diagnostics_send_state.h"
#include "support/contacts/support_info.h"
#include "ui/ui_host.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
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
    virtual QCoro::Task<bool> readAutoReconnect() = 0;
    virtual QCoro::Task<> saveAutoReconnect(bool on) = 0;
    virtual QCoro::Task<bool> readKillSwitch() = 0;
    virtual QCoro::Task<> saveKillSwitch(bool on) = 0;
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
// (core/screen_services.h): the frame provides processSettingsScreenServices.
// The store and the language outlive the screen.
struct SettingsScreenServices {
    UiHost *ui = nullptr;
    SettingsScreenStore *store = nullptr;
    SettingsScreenLanguage *language = nullptr;
    // The start-at-login entry, made when the screen starts.
    std::function<std::shared_ptr<AutostartService>()> makeAutostart;
    // Null: the process-wide report service.
    DebugReportService *reports = nullptr;
    // Null: one over `reports` and the process's backend.
    BugReportService *bugReports = nullptr;
    // The support section: its backend calls (without: the built-in contacts
    // only), the clipboard, and the way out to links (the launcher's
    // allow-list; openUriExternally when empty).
    SupportRepository *support = nullptr;
    std::function<void(QString)> copyText;
    std::function<QCoro::Task<bool>(QUrl)> openLink;
};

// The process's stores and language over the window's host, and the running
// application's autostart entry.
SettingsScreenServices processSettingsScreenServices(UiHost *ui);

class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool autostartEnabled READ autostartEnabled NOTIFY autostartChanged)
    Q_PROPERTY(bool autostartBusy READ autostartBusy NOTIFY autostartChanged)
    Q_PROPERTY(bool autostartNeedsRepair READ autostartNeedsRepair NOTIFY autostartChanged)
    Q_PROPERTY(QString autostartSubtitle READ autostartSubtitle NOTIFY autostartChanged)
    Q_PROPERTY(bool autoRecovery READ autoRecovery NOTIFY autoRecoveryChanged)
    Q_PROPERTY(QString autoRecoverySubtitle READ autoRecoverySubtitle NOTIFY autoRecoveryChanged)
    Q_PROPERTY(bool leakProtection READ leakProtection NOTIFY leakProtectionChanged)
    Q_PROPERTY(QString leakProtectionSubtitle READ leakProtectionSubtitle NOTIFY leakProtectionChanged)
    // "" (follow the system), "en", "ru", "zh" or "ar".
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)
    Q_PROPERTY(QString languageSubtitle READ languageSubtitle NOTIFY languageChanged)
    // [{code, name}] in menu order.
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY textsChanged)
    // The screen's fixed texts by key, in the current language.
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY textsChanged)
    // The support section's title: the support info's, else "Support".
    Q_PROPERTY(QString supportSectionTitle READ supportSectionTitle NOTIFY textsChanged)
    Q_PROPERTY(bool reportSending READ reportSending NOTIFY reportChanged)
    Q_PROPERTY(double reportProgress READ reportProgress NOTIFY reportChanged)
    Q_PROPERTY(QString reportStageText READ reportStageText NOTIFY reportChanged)
    Q_PROPERTY(bool bugReportSending READ bugReportSending NOTIFY reportChanged)
    Q_PROPERTY(bool supportLoading READ supportLoading NOTIFY supportChanged)
    Q_PROPERTY(bool supportLinkBusy READ supportLinkBusy NOTIFY supportChanged)
    // The support info as a map (title, description, workingHours,
    // quickActions, contacts), null while none is held.
    Q_PROPERTY(QVariant supportInfo READ supportInfoMap NOTIFY supportChanged)
    // The report actions exist once a report service is installed.
    Q_PROPERTY(bool reportActionsAvailable READ reportActionsAvailable CONSTANT)

public:
    // From QML: over ScreenServices<SettingsScreenServices>.
    explicit SettingsScreenState(QObject *parent = nullptr);
    explicit SettingsScreenState(SettingsScreenServices services, QObject *parent = nullptr);
    ~SettingsScreenState() override;

    // Screen start: the chosen locale, the autostart service, then loadSettings (not awaited).
    Q_INVOKABLE void start();
    QCoro::Task<> loadSettings();

    Q_INVOKABLE void changeLanguage(const QString &code) { spawnLogged(changeLanguageTask(code), QStringLiteral("Language change")); }
    Q_INVOKABLE void toggleAutostart(bool enabled) { spawnLogged(toggleAutostartTask(enabled), QStringLiteral("Auto start change")); }
    Q_INVOKABLE void toggleAutoReconnect(bool enabled) { spawnLogged(toggleAutoReconnectTask(enabled), QStringLiteral("Auto-recovery change")); }
    Q_INVOKABLE void toggleKillSwitch(bool enabled) { spawnLogged(toggleKillSwitchTask(enabled), QStringLiteral("Leak protection change")); }
    Q_INVOKABLE void openBalanceTopUp() { spawnLogged(openAccount(true, false), QStringLiteral("Open top-up")); }
    Q_INVOKABLE void openAccountSecurity() { spawnLogged(openAccount(false, true), QStringLiteral("Open account security")); }
    // The application language changed while the screen is shown.
    Q_INVOKABLE void onDependenciesChanged();

    QCoro::Task<> changeLanguageTask(QString code);
    QCoro::Task<> toggleAutostartTask(bool enabled);
    QCoro::Task<> toggleAutoReconnectTask(bool enabled);
    QCoro::Task<> toggleKillSwitchTask(bool enabled);
    QCoro::Task<> openAccount(bool openTopUp, bool openAccountSecurity);

    // The support section: the info in the screen's language, the contacts'
    // Copy and Open, the Telegram support bot and the chat.
    Q_INVOKABLE void onLocaleChanged(const QString &code);
    QCoro::Task<> loadSupportInfo(QString languageCode);
    QCoro::Task<> openContactTask(SupportContact contact);
    QCoro::Task<> openSupportTelegramTask();
    Q_INVOKABLE QString effectiveLanguageCode() const;
    Q_INVOKABLE void sendDiagnosticsReport();
    Q_INVOKABLE void cancelDiagnosticsReport();
    Q_INVOKABLE void openBugReport();
    QCoro::Task<> openBugReportTask();
    // The bug report sheet's callbacks: keep the draft (no redraw); file the
    // report, failing with the text the form shows (BugReportFormFailure).
    void saveBugReportDraft(QString title, QString description, QString category);
    QCoro::Task<> submitBugReport(QString title, QString description, QString category);
    Q_INVOKABLE void openSupportTelegram();
    Q_INVOKABLE void openSupportChat();
    Q_INVOKABLE void openContact(const QVariant &contact);
    Q_INVOKABLE void copyContact(const QString &text);

    bool autostartEnabled() const { return m_autostartEnabled; }
    bool autostartBusy() const { return m_autostartBusy; }
    bool autostartNeedsRepair() const { return m_autostartError.has_value(); }
    const std::optional<QString> &autostartError() const { return m_autostartError; }
    QString autostartSubtitle() const;
    bool autoRecovery() const { return m_autoRecovery; }
    QString autoRecoverySubtitle() const;
    bool leakProtection() const { return m_leakProtection; }
    QString leakProtectionSubtitle() const;
    std::optional<AppLanguage> chosenLocale() const { return m_chosenLocale; }
    QString languageCode() const { return m_chosenLocale ? languageCodeOf(*m_chosenLocale) : QString(); }
    QString languageName() const;
    QString languageSubtitle() const;
    QVariantList languageOptions() const;
    bool rightToLeft() const { return l().isRightToLeft(); }
    QString supportSectionTitle() const;
    bool reportSending() const { return m_diagnostics->sending(); }
    bool reportCancelRequested() const { return m_diagnostics->cancelRequested(); }
    double reportProgress() const { return m_diagnostics->progress(); }
    QString reportStageText() const { return m_diagnostics->stageText(); }
    DiagnosticsSendState &diagnostics() { return *m_diagnostics; }
    bool bugReportSending() const { return m_bugReportSending; }
    bool supportLoading() const { return m_supportLoading; }
    bool supportLinkBusy() const { return m_supportLinkBusy; }
    const std::optional<SupportInfo> &supportInfo() const { return m_supportInfo; }
    QVariant supportInfoMap() const { return m_supportInfo ? QVariant(m_supportInfo->toMap()) : QVariant(); }
    const std::optional<QString> &supportLanguage() const { return m_supportLanguage; }
    bool reportActionsAvailable() const { return m_diagnostics->available(); }

    // The kept bug report draft.
    QString bugReportDraftTitle() const { return m_bugReportDraftTitle; }
    QString bugReportDraftDescription() const { return m_bugReportDraftDescription; }
    QString bugReportDraftCategory() const { return m_bugReportDraftCategory; }
    // The open bug report sheet's state, null while none is shown.
    BugReportFormState *bugReportForm() const { return m_bugReportForm; }

signals:
    void autostartChanged();
    void autoRecoveryChanged();
    void leakProtectionChanged();
    void languageChanged();
    void textsChanged();
    void reportChanged();
    void supportChanged();

private:
    const AppLocalizations &l() const { return currentAppLocalizations(); }
    bool shown() const { return !m_disposed; }
    void setAutostart(bool enabled, bool busy, std::optional<QString> error);
    void setAutoRecovery(bool on);
    void setLeakProtection(bool on);
    void setChosenLocale(std::optional<AppLanguage> locale);
    void showSaveFailed();
    // Writes a switch; on failure the switch returns to the stored value.
    QCoro::Task<> saveSwitch(bool enabled, quint64 generation, bool leak);

    SettingsScreenServices m_services;
    std::shared_ptr<AutostartService> m_autostart;
    bool m_started = false;
    bool m_disposed = false;

    bool m_autostartEnabled = false;
    bool m_autostartBusy = false;
    std::optional<QString> m_autostartError;
    bool m_autoRecovery = false;
    bool m_leakProtection = false;
    std::optional<AppLanguage> m_chosenLocale;
    quint64 m_autoRecoveryGeneration = 0;
    quint64 m_leakGeneration = 0;
    quint64 m_languageGeneration = 0;

    DiagnosticsSendState *m_diagnostics = nullptr;
    BugReportService m_ownBugReports;
    QPointer<BugReportFormState> m_bugReportForm;
    RouteHandle m_bugReportRoute;
    bool m_bugReportSending = false;
    QString m_bugReportDraftTitle;
    QString m_bugReportDraftDescription;
    QString m_bugReportDraftCategory = QStringLiteral("connection");
    bool m_supportLoading = false;
    bool m_supportLinkBusy = false;
    std::optional<QString> m_supportLanguage;
    std::optional<SupportInfo> m_supportInfo;
};

} // namespace tavin
