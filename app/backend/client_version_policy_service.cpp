/*
 * Turns each backend answer or failure into a snapshot and answers the screens from the latest
 * one. A refresh passes through the single flight to fetchPolicy, and publish stores the result
 * before it signals, so slots that query the service see the new state. Feature checks and version
 * errors force a refresh and then read m_policy, because fetchPolicy swallows failures and returns
 * nothing. A snapshot is replaced as a whole, which keeps its mode, response and fetch time in
 * step.
 */
#include "backend/client_version_policy_service.h"

#include "backend/backend_api.h"
#include "backend/backend_error_codes.h"
#include "backend/version_gate.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"
#include "settings/test_binding.h"

#include <QPointer>
#include <QSet>

namespace tavin {

using usermanager::ClientVersionPolicyDecision;
using usermanager::GetClientVersionPolicyResponse;

namespace {

constexpr std::chrono::seconds defaultCacheTtl{21600};

} // namespace

QString policyModeName(ClientVersionPolicyMode mode)
{
    switch (mode) {
    case ClientVersionPolicyMode::unknown: return QStringLiteral("unknown");
    case ClientVersionPolicyMode::supported: return QStringLiteral("supported");
    case ClientVersionPolicyMode::softUpdate: return QStringLiteral("softUpdate");
    case ClientVersionPolicyMode::updateRequired: return QStringLiteral("updateRequired");
    case ClientVersionPolicyMode::blocked: return QStringLiteral("blocked");
    }
    // Reached only by a value outside the enum. The switch has no default label, so a compiler can
    // warn when a new mode is left out.
    return QStringLiteral("unknown");
}

ClientVersionPolicySnapshot::ClientVersionPolicySnapshot(ClientVersionPolicyMode mode,
                                                         std::optional<GetClientVersionPolicyResponse> response,
                                                         std::optional<QDateTime> fetchedAt)
    : m_mode(mode), m_response(std::move(response)), m_fetchedAt(std::move(fetchedAt))
{
}

ClientVersionPolicySnapshot ClientVersionPolicySnapshot::failOpen()
{
    // Without a fetch time the next unforced refresh asks the backend again, although the mode
    // already reads supported.
    return {ClientVersionPolicyMode::supported, std::nullopt, std::nullopt};
}

bool ClientVersionPolicySnapshot::gated() const
{
    return m_mode == ClientVersionPolicyMode::updateRequired || m_mode == ClientVersionPolicyMode::blocked;
}

std::chrono::seconds ClientVersionPolicySnapshot::cacheTtl() const
{
    // A 32-bit integer on the wire; our message declares it unsigned, so a
    // negative value arrives wrapped.
    const qint32 seconds = m_response ? static_cast<qint32>(m_response->cache_ttl_seconds()) : 0;
    // A field value of 4294967295 becomes -1 and takes the default, as do 0 and a snapshot without
    // a response; 300 gives 300 seconds.
    if (seconds >= 1)
        return std::chrono::seconds(seconds);
    return defaultCacheTtl;
}

bool ClientVersionPolicySnapshot::isCacheFresh(const QDateTime &now) const
{
    if (!m_fetchedAt)
        return false;
    // Whole milliseconds on both sides, so comparing them is exact; the times
    // may lie anywhere in QDateTime's range, whose difference overflows.
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 fetchedMs = m_fetchedAt->toMSecsSinceEpoch();
    qint64 elapsedMs = 0;
    // Overflow needs times on opposite sides of the epoch and extremely far apart. The comparison
    // then gives the sign the difference would have had: a fetch time ahead of now is fresh, one
    // far behind is stale.
    if (__builtin_sub_overflow(nowMs, fetchedMs, &elapsedMs))
        return nowMs < fetchedMs;
    // With the default of 21600 seconds the limit is 21600000 ms: an age of 21599999 is fresh,
    // 21600000 is not. A clock set back gives a negative age, which is below the limit too.
    return elapsedMs < std::chrono::duration_cast<std::chrono::milliseconds>(cacheTtl()).count();
}

QString ClientVersionPolicySnapshot::userMessage() const
{
    // The backend's text wins in every mode, supported included. A body of white space alone
    // counts as missing.
    if (m_response) {
        const QString body = QString::fromStdString(m_response->body()).trimmed();
        if (!body.isEmpty())
            return body;
    }
    // Fixed English sentences: they do not follow the application language.
    switch (m_mode) {
    case ClientVersionPolicyMode::softUpdate: return QStringLiteral("Update Tavin VPN to get the latest improvements.");
    case ClientVersionPolicyMode::updateRequired:
        return QStringLiteral("This version is no longer supported. Update Tavin VPN to continue.");
    case ClientVersionPolicyMode::blocked:
        return QStringLiteral("This Tavin VPN build has been disabled. Install the current version.");
    default: return {};
    }
}

bool ClientVersionPolicySnapshot::isFeatureDisabled(const QString &feature) const
{
    const QString label = feature.trimmed().toLower();
    // With no response, as at start or after failing open, no feature is disabled.
    if (label.isEmpty() || !m_response)
        return false;
    for (const std::string &entry : m_response->features_disabled()) {
        if (QString::fromStdString(entry).trimmed().toLower() == label)
            return true;
    }
    return false;
}

ClientVersionPolicyMode policyModeFromDecision(const GetClientVersionPolicyResponse &response)
{
    switch (response.decision()) {
    case usermanager::CLIENT_VERSION_POLICY_DECISION_SOFT_UPDATE: return ClientVersionPolicyMode::softUpdate;
    case usermanager::CLIENT_VERSION_POLICY_DECISION_UPDATE_REQUIRED: return ClientVersionPolicyMode::updateRequired;
    case usermanager::CLIENT_VERSION_POLICY_DECISION_BLOCKED: return ClientVersionPolicyMode::blocked;
    default: return ClientVersionPolicyMode::supported;
    }
}

GetClientVersionPolicyResponse synthesizeVersionPolicyResponse(ClientVersionPolicyDecision decision,
                                                               const QString &reasonCode)
{
    // The other fields keep their defaults, so a snapshot built on this shows the mode's fixed
    // sentence, disables no single feature and lives for the default time.
    GetClientVersionPolicyResponse response;
    response.set_decision(decision);
    response.set_reason_code(reasonCode.toStdString());
    return response;
}

ClientVersionPolicyService::ClientVersionPolicyService(ClientVersionPolicyServiceOptions options, QObject *parent)
    : ClientVersionPolicy(parent), m_options(std::move(options))
{
    // Empty options are filled once here, so the other methods use them without null checks.
    if (!m_options.backend)
        m_options.backend = &BackendApi::instance();
    if (!m_options.localeCode)
        m_options.localeCode = [] { return AppearanceSettings::instance().localeCode(); };
    if (!m_options.clock)
        m_options.clock = &Clock::system();
    if (!m_options.testBinding)
        m_options.testBinding = [] { return isTestBinding(); };
}

ClientVersionPolicyService &ClientVersionPolicyService::instance()
{
    static auto *service = new ClientVersionPolicyService();
    return *service;
}

void ClientVersionPolicyService::installProcessWide() { instance().install(); }

void ClientVersionPolicyService::install()
{
    setClientVersionPolicy(this);
    QPointer<ClientVersionPolicyService> self(this);
    // The hook can outlive the service, in which case it does nothing. The strings are taken by
    // value because the coroutine needs them after it suspends.
    setVersionGateHook([self](QString code, QString message) -> QCoro::Task<> {
        if (self)
            co_await self->handleVersionGateError(std::move(code), std::move(message));
    });
}

QCoro::Task<> ClientVersionPolicyService::refresh(bool force)
{
    // The running check comes first: a caller that arrives during a fetch waits for its outcome,
    // even if the snapshot about to be replaced is still fresh.
    if (!m_inFlight.running() && !force && m_policy.isCacheFresh(m_options.clock->now()))
        co_return;
    // fetchPolicy never fails, so neither does this wait.
    co_await m_inFlight.run([this] { return fetchPolicy(); });
}

QCoro::Task<> ClientVersionPolicyService::fetchPolicy()
{
    // Read for each fetch, so a changed language counts from the next one.
    const QString locale = m_options.localeCode();
    try {
        // In the braced list below the elements are evaluated left to right, so the mode is read
        // before the response is moved from. Ordinary function arguments would not guarantee that
        // order.
        GetClientVersionPolicyResponse response = co_await m_options.backend->getClientVersionPolicy(locale);
        // Published even when nothing changed, so observers always hear of a fetch.
        publish({policyModeFromDecision(response), std::move(response), m_options.clock->now().toUTC()});
    } catch (...) {
        logLine(QStringLiteral("⚠️ Client version policy fetch failed: ") + textFormOf(std::current_exception()));
        // Only an undecided service fails open. An earlier decision keeps its old fetch time and
        // no signal is sent, so once it has expired each unforced refresh tries again.
        if (m_policy.mode() == ClientVersionPolicyMode::unknown)
            publish(ClientVersionPolicySnapshot::failOpen());
    }
}

void ClientVersionPolicyService::publish(ClientVersionPolicySnapshot snapshot)
{
    m_policy = std::move(snapshot);
    emit policyChanged();
}

QCoro::Task<bool> ClientVersionPolicyService::isFeatureAllowed(QString feature)
{
    // Under the test binding an undecided policy allows the feature without a backend call; after
    // a snapshot is published the normal path applies.
    if (m_options.testBinding() && m_policy.mode() == ClientVersionPolicyMode::unknown)
        co_return true;
    co_await refresh(true);
    // Read after the wait, so a failed fetch leaves the verdict to the last known decision.
    co_return !m_policy.gated() && !m_policy.isFeatureDisabled(feature);
}

QCoro::Task<> ClientVersionPolicyService::handleVersionGateError(QString code, QString message)
{
    if (!isClientVersionGateError(code, message))
        co_return;
    co_await refresh(true);
    // A policy that already gates is kept, since it may carry the backend's own text and time to
    // live, which a synthesised one lacks.
    if (m_policy.gated())
        co_return;
    const QString trimmedCode = code.trimmed();
    // The message is searched only when the code is blank. It is lower-cased first, while the code
    // is matched as sent.
    const QString text = trimmedCode.isEmpty() ? message.toLower() : trimmedCode;
    const bool blocked = text.contains(QLatin1String("client_version_blocked"));
    // "client_version_blocked" gives that reason and the blocked mode;
    // "client_capability_disabled" gives its own reason but the updateRequired mode. If the text
    // holds both, the capability reason is paired with blocked.
    QString reason = QStringLiteral("client_update_required");
    if (text.contains(QLatin1String("client_capability_disabled")))
        reason = QStringLiteral("client_capability_disabled");
    else if (blocked)
        reason = QStringLiteral("client_version_blocked");
    const auto decision = blocked ? usermanager::CLIENT_VERSION_POLICY_DECISION_BLOCKED
                                  : usermanager::CLIENT_VERSION_POLICY_DECISION_UPDATE_REQUIRED;
    // Stamped with the current time, so unforced refreshes leave this gate in place until it
    // expires, while a forced one can lift it.
    publish({blocked ? ClientVersionPolicyMode::blocked : ClientVersionPolicyMode::updateRequired,
             synthesizeVersionPolicyResponse(decision, reason), m_options.clock->now().toUTC()});
}

} // namespace tavin
