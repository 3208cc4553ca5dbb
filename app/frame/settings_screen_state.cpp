#include "frame/settings_screen_state.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "settings/frame_texts.h"
#include "settings/settings_store.h"
#include "settings/link_launcher.h"
#include "settings/screen_hooks.h"
#include "support/report/bug_report_texts.h"
#include "support/support_routes.h"
#include "support/support_texts.h"
#include "ui/ui_routes.h"

#include <QClipboard>
#include <QQmlEngine>
#include <QGuiApplication>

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
    s.makeAutostart = [] {
        return std::make_shared<AutostartService>(AutostartDesktopEntry::forRunningApplication());
    };
    static BackendSupportRepository support;
    s.support = &support;
    s.copyText = [](QString text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    return s;
}

SettingsScreenState::SettingsScreenState(QObject *parent)
    : SettingsScreenState(ScreenServices<SettingsScreenServices>::make(), parent)
{
}

SettingsScreenState::SettingsScreenState(SettingsScreenServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_ownBugReports(m_services.reports)
{
    m_diagnostics = new DiagnosticsSendState(m_services.ui, m_services.reports, [this] { return shown(); }, this);
    connect(m_diagnostics, &DiagnosticsSendState::changed, this, &SettingsScreenState::reportChanged);
    if (!m_services.openLink)
        m_services.openLink = [](QUrl link) { return openUriExternally(std::move(link)); };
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
                logError(QStringLiteral("⚠️ Could not store the verified auto start state: "), std::current_exception());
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
    onLocaleChanged(effectiveLanguageCode());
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
    onLocaleChanged(effectiveLanguageCode());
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
    QVariantMap flags{{QStringLiteral("openTopUp"), openTopUp}, {QStringLiteral("openAccountSecurity"), openAccountSecurity}};
    UiHost *host = m_services.ui;
    co_await host->openAndWait(ui_routes::account, flags);
}

void SettingsScreenState::onDependenciesChanged()
{
    if (m_started)
        onLocaleChanged(effectiveLanguageCode());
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

QString SettingsScreenState::supportSectionTitle() const
{
    if (m_supportInfo && !m_supportInfo->title.trimmed().isEmpty())
        return m_supportInfo->title;
    return ft::supportTitle.in(l());
}

QString SettingsScreenState::effectiveLanguageCode() const
{
    if (m_chosenLocale)
        return languageCodeOf(*m_chosenLocale);
    return l().localeName().replace(QLatin1Char('_'), QLatin1Char('-')).section(QLatin1Char('-'), 0, 0).toLower();
}

void SettingsScreenState::onLocaleChanged(const QString &code)
{
    const QString language = code.trimmed().toLower().section(QLatin1Char('-'), 0, 0);
    if (language.isEmpty() || m_supportLanguage == language)
        return;
    m_supportLanguage = language;
    spawnLogged(loadSupportInfo(language), QStringLiteral("Support info load"));
}

QCoro::Task<> SettingsScreenState::loadSupportInfo(QString languageCode)
{
    QPointer<SettingsScreenState> self(this);
    if (shown()) {
        m_supportLoading = true;
        emit supportChanged();
    }
    SupportRepository *repository = m_services.support;
    std::optional<SupportInfo> info;
    if (repository) {
        // Any failure is replaced by the built-in contacts, without a message.
        auto outcome = co_await outcomeOf(repository->getSupportInfo(languageCode));
        if (!self)
            co_return;
        if (outcome.value)
            info = std::move(*outcome.value);
        else
            logError(QStringLiteral("⚠️ Support info unavailable, showing the built-in contacts: "), outcome.failure);
    }
    if (!info)
        info = fallbackSupportInfo(languageCode);
    // A newer request for another language is running: its answer wins.
    if (!shown() || m_supportLanguage != languageCode)
        co_return;
    m_supportInfo = std::move(info);
    m_supportLoading = false;
    emit supportChanged();
    emit textsChanged();
}

void SettingsScreenState::copyContact(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    if (m_services.copyText)
        m_services.copyText(trimmed);
    if (shown() && m_services.ui)
        m_services.ui->showSnack(support_texts::contactCopied.in(l()), SnackOptions::seconds(4));
}

void SettingsScreenState::openContact(const QVariant &contact)
{
    spawnLogged(openContactTask(SupportContact::fromMap(contact.toMap())), QStringLiteral("Open support contact"));
}

QCoro::Task<> SettingsScreenState::openContactTask(SupportContact contact)
{
    QPointer<SettingsScreenState> self(this);
    const QString link = contact.url.trimmed();
    if (!link.isEmpty()) {
        const QUrl url(link, QUrl::StrictMode);
        if (url.isValid()) {
            const bool opened = co_await m_services.openLink(url);
            if (!self || opened)
                co_return;
        }
    }
    copyContact(contact.value.isEmpty() ? link : contact.value);
}

void SettingsScreenState::openSupportTelegram()
{
    spawnLogged(openSupportTelegramTask(), QStringLiteral("Open support Telegram"));
}

QCoro::Task<> SettingsScreenState::openSupportTelegramTask()
{
    if (m_supportLinkBusy)
        co_return;
    QPointer<SettingsScreenState> self(this);
    m_supportLinkBusy = true;
    emit supportChanged();
    bool failed = false;
    try {
        if (!m_services.support)
            throw SupportRequestException(QString());
        const QUrl link = co_await m_services.support->createSupportTelegramLink();
        if (!self)
            co_return;
        const bool opened = co_await m_services.openLink(link);
        if (!self)
            co_return;
        if (!opened)
            copyContact(link.toString());
    } catch (...) {
        failed = true;
        logError(QStringLiteral("⚠️ Support Telegram link failed: "), std::current_exception());
    }
    if (!self || !shown())
        co_return;
    if (failed && m_services.ui)
        m_services.ui->showSnack(support_texts::contactsUnavailable.in(l()), SnackOptions::seconds(4));
    m_supportLinkBusy = false;
    emit supportChanged();
}

void SettingsScreenState::openSupportChat()
{
    if (m_services.ui)
        m_services.ui->open(support_routes::chat);
}

void SettingsScreenState::sendDiagnosticsReport() { m_diagnostics->send(); }
void SettingsScreenState::cancelDiagnosticsReport() { m_diagnostics->cancel(); }
void SettingsScreenState::openBugReport() { spawnLogged(openBugReportTask(), QStringLiteral("Bug report sheet")); }

QCoro::Task<> SettingsScreenState::openBugReportTask()
{
    if (m_bugReportSending || !m_services.ui)
        co_return;
    QPointer<SettingsScreenState> self(this);
    BugReportFormOptions options;
    options.initial = {m_bugReportDraftTitle, m_bugReportDraftDescription, m_bugReportDraftCategory};
    options.onDraftChanged = [self](BugReportDraft draft) {
        if (self)
            self->saveBugReportDraft(draft.title, draft.description, draft.category);
    };
    options.onSubmit = [self](BugReportDraft draft) -> QCoro::Task<> {
        if (!self)
            throw BugReportFormFailure(bug_report_texts::sendFailed);
        return self->submitBugReport(draft.title, draft.description, draft.category);
    };
    auto *form = new BugReportFormState(std::move(options));
    QQmlEngine::setObjectOwnership(form, QQmlEngine::CppOwnership);
    m_bugReportForm = form;
    const QVariantMap properties{{QStringLiteral("form"), QVariant::fromValue(static_cast<QObject *>(form))}};
    const RouteHandle route =
        m_services.ui->open(support_routes::bugReport, properties, RouteOptions::contentSheet(sheet_heights::maximum));
    m_bugReportRoute = route;
    const RouteResult closed = co_await route.result();
    Q_UNUSED(closed)
    form->detach();
    form->deleteLater();
    if (self && m_bugReportRoute == route)
        m_bugReportRoute = RouteHandle();
}

void SettingsScreenState::saveBugReportDraft(QString title, QString description, QString category)
{
    m_bugReportDraftTitle = std::move(title);
    m_bugReportDraftDescription = std::move(description);
    m_bugReportDraftCategory = std::move(category);
}

QCoro::Task<> SettingsScreenState::submitBugReport(QString title, QString description, QString category)
{
    QPointer<SettingsScreenState> self(this);
    m_bugReportSending = true;
    emit reportChanged();
    BugReportService &service = m_services.bugReports ? *m_services.bugReports : m_ownBugReports;
    std::optional<BugReportReceipt> receipt;
    std::optional<BugReportFormFailure> failure;
    try {
        QCoro::Task<BugReportReceipt> filing = service.submit(std::move(category), std::move(description), std::move(title));
        receipt = co_await std::move(filing);
    } catch (const BugReportSubmissionException &e) {
        logError(QStringLiteral("⚠️ Bug report submission failed: "), std::current_exception());
        const QString message = e.message().trimmed();
        failure = message.isEmpty() ? BugReportFormFailure(bug_report_texts::sendFailed) : BugReportFormFailure(message);
    } catch (...) {
        logError(QStringLiteral("⚠️ Bug report submission failed: "), std::current_exception());
        failure = BugReportFormFailure(bug_report_texts::sendFailed);
    }
    if (!self || !shown())
        co_return;
    m_bugReportSending = false;
    if (failure) {
        emit reportChanged();
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
        throw *failure;
    }
    saveBugReportDraft(QString(), QString(), QStringLiteral("connection"));
    emit reportChanged();
    // The form's fields must not report the sent texts back as they lose focus.
    if (m_bugReportForm)
        m_bugReportForm->detach();
    if (!m_bugReportRoute.isRoot() && !m_bugReportRoute.isFinished())
        m_services.ui->close(m_bugReportRoute);
    const QString ticket = receipt->ticketKey.isEmpty() ? receipt->bugTicketId : receipt->ticketKey;
    m_services.ui->showSnack(bug_report_texts::created.in(l()).arg(ticket), SnackOptions::seconds(4));
}

} // namespace tavin
