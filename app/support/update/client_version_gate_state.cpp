/*
 * Turns the published version policy into what the window shows: the application, an update banner
 * over it, or a required screen with its own update, report and log-out actions. The constructor
 * chooses the view from the policy already held, start() forces a refresh, and later changes
 * arrive through onPolicy(). The slow work runs in coroutines that hold a QPointer to the gate,
 * because the gate may be deleted while they wait. They meet in m_sessionKnown: learnSession()
 * creates it, and a report waits for it before it is sent.
 */
#include "support/update/client_version_gate_state.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "settings/app_localizations.h"
#include "settings/appearance_settings.h"
#include "settings/link_launcher.h"
#include "accounts/session/session_controller.h"
#include "accounts/sign_in/auth_gate_services.h"
#include "support/report/debug_report_service.h"
#include "support/support_texts.h"
#include "ui/ui_host.h"

#include <QQmlEngine>

namespace tavin {

// The callbacks look up their singleton when they are called, so the struct captures no session
// state. openLink stays empty here and is filled in by the gate's constructor.
ClientVersionGateServices ClientVersionGateServices::process(UiHost *ui)
{
    ClientVersionGateServices s;
    s.policy = &ClientVersionPolicyService::instance();
    s.signedIn = [] { return SessionController::instance().isSignedIn(); };
    // The required screen may stand before the authentication gate ever ran
    // (a restart with the policy cached): the stored session is read here then.
    s.knowSession = []() -> QCoro::Task<> {
        // Only the loading status starts a restore. With any other status the task ends at once,
        // so a session that is already settled is not read a second time.
        SessionController &session = SessionController::instance();
        if (session.status() == AuthGateStatus::loading)
            co_await session.restoreSession();
    };
    s.logout = [] { return SessionController::instance().logout(); };
    s.platform = linuxSelfUpdatePlatform();
    s.sendReport = []() -> QCoro::Task<> {
        DebugReportService *reports = DebugReportService::processWide();
        // Throwing lets sendReportTask() treat a missing service like a failed send: it logs the
        // error and shows the failure snack.
        if (!reports)
            throw StateError(QStringLiteral("No diagnostics report service"));
        co_await reports->sendReport();
    };
    s.ui = ui;
    s.lifecycle = AppLifecycleSource::application();
    return s;
}

namespace {

using Mode = ClientVersionPolicyMode;

// Reads one text of the response through a pointer to its getter, so that title, body and both
// links share the same null check and trimming. No response and a text of blanks both give an
// empty string, which the callers take as "not given".
QString ownText(const ClientVersionPolicySnapshot &snapshot,
                const std::string &(usermanager::GetClientVersionPolicyResponse::*field)() const)
{
    if (!snapshot.response())
        return {};
    return QString::fromStdString(((*snapshot.response()).*field)()).trimmed();
}

} // namespace

QString versionGateTitle(const ClientVersionPolicySnapshot &snapshot)
{
    const QString own = ownText(snapshot, &usermanager::GetClientVersionPolicyResponse::title);
    if (!own.isEmpty())
        return own;
    switch (snapshot.mode()) {
    case Mode::softUpdate: return support_texts::softUpdateTitle.current();
    case Mode::updateRequired: return support_texts::updateRequiredTitle.current();
    case Mode::blocked: return support_texts::blockedTitle.current();
    // These modes show neither banner nor screen, so they have no text to fall back on and the
    // result is empty.
    case Mode::unknown:
    case Mode::supported: break;
    }
    return {};
}

QString versionGateBody(const ClientVersionPolicySnapshot &snapshot)
{
    const QString own = ownText(snapshot, &usermanager::GetClientVersionPolicyResponse::body);
    if (!own.isEmpty())
        return own;
    switch (snapshot.mode()) {
    case Mode::softUpdate: return support_texts::softUpdateBody.current();
    case Mode::updateRequired: return support_texts::updateRequiredBody.current();
    case Mode::blocked: return support_texts::blockedBody.current();
    case Mode::unknown:
    case Mode::supported: break;
    }
    return {};
}

ClientVersionGateState::ClientVersionGateState(QObject *parent)
    : ClientVersionGateState(ScreenServices<ClientVersionGateServices>::make(), parent)
{
}

ClientVersionGateState::ClientVersionGateState(ClientVersionGateServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Filled in once here, so openSupport() and the update action can call openLink without
    // testing it.
    if (!m_services.openLink)
        m_services.openLink = [](QString link) { return openUrlExternally(std::move(link)); };
    if (m_services.policy)
        connect(m_services.policy, &ClientVersionPolicy::policyChanged, this, &ClientVersionGateState::onPolicy);
    // The label is changed on the standing action instead of rebuilding it, so a press under way
    // keeps its button.
    onLanguageChange(this, [this] {
        emit textsChanged();
        if (m_updateAction)
            m_updateAction->setLabel(updateLabel());
    });
    // The view comes first, since rebuildUpdateAction() reads m_view for the label and the compact
    // form. A cached policy can therefore put up the required screen before start() runs, and its
    // session has to be learned here as well.
    m_view = chooseView();
    rebuildUpdateAction();
    if (m_view == View::required)
        learnSession();
}

ClientVersionGateState::~ClientVersionGateState() = default;

void ClientVersionGateState::start()
{
    // A second call would connect the lifecycle signal again and refresh twice on each resume.
    if (m_started)
        return;
    m_started = true;
    if (m_services.lifecycle) {
        connect(m_services.lifecycle, &AppLifecycleSource::stateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && m_services.policy)
                spawnLogged(m_services.policy->refresh(false), QStringLiteral("Version policy refresh"));
        });
    }
    if (m_services.policy)
        spawnLogged(m_services.policy->refresh(true), QStringLiteral("Version policy refresh"));
}

const ClientVersionPolicySnapshot &ClientVersionGateState::snapshot() const
{
    // The method returns a reference, so without a policy service it needs a default snapshot that
    // outlives the call.
    static const ClientVersionPolicySnapshot initial;
    return m_services.policy ? m_services.policy->policy() : initial;
}

ClientVersionGateState::View ClientVersionGateState::chooseView() const
{
    switch (snapshot().mode()) {
    case Mode::updateRequired:
    case Mode::blocked: return View::required;
    case Mode::softUpdate: return View::banner;
    case Mode::unknown:
    case Mode::supported: break;
    }
    return View::app;
}

QString ClientVersionGateState::view() const
{
    switch (m_view) {
    case View::banner: return QStringLiteral("banner");
    case View::required: return QStringLiteral("required");
    case View::app: break;
    }
    return QStringLiteral("app");
}

QString ClientVersionGateState::updateLink() const
{
    return ownText(snapshot(), &usermanager::GetClientVersionPolicyResponse::update_url);
}

QString ClientVersionGateState::supportLink() const
{
    return ownText(snapshot(), &usermanager::GetClientVersionPolicyResponse::support_url);
}

void ClientVersionGateState::onPolicy()
{
    const View next = chooseView();
    // The new view, its generation, the update action and the log-out state are all set before
    // viewChanged is emitted, so QML that reacts to the signal reads a consistent set.
    if (next != m_view) {
        m_view = next;
        ++m_viewGeneration;
        // Nothing of the application may stay above the required screen.
        if (m_view == View::required && m_services.ui)
            m_services.ui->clearToRoot();
        rebuildUpdateAction();
        if (m_view == View::required)
            learnSession();
        else
            showLogOut(false, false);
        emit viewChanged();
    } else if (updateLink() != m_updateActionLink && !(m_updateAction && m_updateAction->busy())) {
        // Same view but another link: the action holds a copy of the link it was built with, so it
        // has to be replaced. A busy action is left alone, and the next policy change compares the
        // links again.
        rebuildUpdateAction();
    }
    emit textsChanged();
}

// Depends on m_view, which must be up to date before the call: the banner takes the short label,
// the screen the longer one.
QString ClientVersionGateState::updateLabel() const
{
    const AppLocalizations &l = currentAppLocalizations();
    return m_view == View::banner ? l.update() : l.updateApp();
}

void ClientVersionGateState::rebuildUpdateAction()
{
    // A press under way runs to its end on the old action, which it owns no view of.
    if (m_updateAction)
        m_updateAction->deleteLater();
    // deleteLater() keeps the old object alive until the event loop runs, so the QPointer would
    // still lead to it. Clearing it by hand leaves the application view without an action.
    m_updateAction = nullptr;
    m_updateActionLink.clear();
    if (m_view != View::app) {
        m_updateActionLink = updateLink();
        DesktopUpdateActionInputs inputs;
        inputs.updateUrl = m_updateActionLink;
        inputs.compact = m_view == View::banner;
        inputs.label = updateLabel();
        inputs.openLink = m_services.openLink;
        inputs.platform = m_services.platform;
        inputs.ui = m_services.ui;
        m_updateAction = new DesktopUpdateActionState(std::move(inputs), this);
        // The gate deletes it, never the QML engine (a press may outlive the view).
        QQmlEngine::setObjectOwnership(m_updateAction, QQmlEngine::CppOwnership);
    }
    emit updateActionChanged();
}

void ClientVersionGateState::openSupport()
{
    const QString link = supportLink();
    if (link.isEmpty())
        return;
    // A failure to open is not reported.
    spawnLogged(m_services.openLink(link), QStringLiteral("Open support link"));
}

void ClientVersionGateState::showLogOut(bool visible, bool busy)
{
    // The single | is needed: both values must be stored, and || would skip the second once the
    // first had changed. Going from (true, true) to (false, false) stores both and emits once.
    if (replaceIfChanged(m_logOutVisible, visible) | replaceIfChanged(m_logOutBusy, busy))
        emit logOutChanged();
}

void ClientVersionGateState::learnSession()
{
    // The pointer also serves as a ticket. A later call replaces m_sessionKnown, and the older
    // task then sees that its own result is no longer the current one and leaves the button alone.
    auto known = SharedResult<>::create();
    m_sessionKnown = known;
    showLogOut(false, false);
    spawnLogged(learnSessionTask(std::move(known)), QStringLiteral("Session for the update screen"));
}

QCoro::Task<> ClientVersionGateState::learnSessionTask(std::shared_ptr<SharedResult<>> known)
{
    QPointer<ClientVersionGateState> self(this);
    if (m_services.knowSession) {
        // Copied into the coroutine, so the callable lives through the wait even if the gate is
        // deleted.
        auto learn = m_services.knowSession;
        const Outcome<void> learned = co_await outcomeOf(learn());
        if (learned.failure)
            logError(QStringLiteral("⚠️ Session unknown behind the update screen: "), learned.failure);
    }
    // Completed after a failure too, and before the checks below, because a report may be waiting
    // on this very result and would otherwise never go on.
    known->complete();
    // Another required screen was built meanwhile: its own learning decides.
    if (!self || m_sessionKnown != known || m_view != View::required)
        co_return;
    showLogOut(m_services.signedIn && m_services.signedIn(), false);
}

QCoro::Task<> ClientVersionGateState::logOutTask()
{
    // A press is ignored while the button is hidden or a sign-out is already running.
    if (!m_logOutVisible || m_logOutBusy || !m_services.logout)
        co_return;
    QPointer<ClientVersionGateState> self(this);
    showLogOut(true, true);
    auto logout = m_services.logout;
    const Outcome<void> done = co_await outcomeOf(logout());
    if (done.failure)
        logError(QStringLiteral("⚠️ Log out from the update screen failed: "), done.failure);
    if (!self)
        co_return;
    // Signed out: the button goes; a sign-out that did not happen leaves it usable.
    showLogOut(m_view == View::required && m_services.signedIn && m_services.signedIn(), false);
}

QCoro::Task<> ClientVersionGateState::sendReportTask()
{
    const AppLocalizations &l = currentAppLocalizations();
    // Taken into locals before the first wait, since m_services cannot be read once the gate is
    // gone.
    UiHost *ui = m_services.ui;
    auto send = m_services.sendReport;
    if (m_reportBusy)
        co_return;
    QPointer<ClientVersionGateState> self(this);
    setIfChanged(this, m_reportBusy, true, &ClientVersionGateState::reportBusyChanged);
    // The local copy keeps this result alive during the wait, even if learnSession() puts a new
    // one in its place.
    if (auto known = m_sessionKnown; known && !known->isCompleted())
        co_await known->wait();
    // Stays false when no sender is set, so that case ends in the failure snack as well.
    bool sent = false;
    if (send) {
        const Outcome<void> outcome = co_await outcomeOf(send());
        sent = !outcome.failure;
        if (outcome.failure)
            logError(QStringLiteral("⚠️ Report from the update screen failed: "), outcome.failure);
    }
    if (self)
        setIfChanged(this, m_reportBusy, false, &ClientVersionGateState::reportBusyChanged);
    // Shown even when the gate has been deleted meanwhile, so the user still learns how the report
    // ended.
    if (ui)
        ui->showSnack(sent ? l.reportSentToSupport() : l.reportSendFailed(), SnackOptions::seconds(4, !sent));
}

} // namespace tavin
