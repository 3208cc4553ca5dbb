#pragma once

// The backend's decision on this build: fetched on demand, kept with a time to
// live, published as a snapshot. Fails open: while no decision is known and
// the backend cannot be reached the build counts as supported; once gated it
// stays gated while the backend is unreachable.
//
// Refreshes share one flight; every successful fetch publishes and emits
// policyChanged, even unchanged. A call the backend refused for the version
// forces a refresh and, unless the backend already gates, publishes a
// synthesised updateRequired or blocked snapshot before the call returns.
// installProcessWide() runs first at start-up, before the window and any
// session restore.

#include "backend/client_version_policy.h"
#include "core/clock.h"
#include "core/single_flight.h"

#include "usermanager.pb.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace tavin {

class BackendApi;

enum class ClientVersionPolicyMode { unknown, supported, softUpdate, updateRequired, blocked };

// "unknown", "supported", "softUpdate", "updateRequired", "blocked".
QString policyModeName(ClientVersionPolicyMode mode);

class ClientVersionPolicySnapshot {
public:
    // {unknown, no response, no time}.
    ClientVersionPolicySnapshot() = default;
    ClientVersionPolicySnapshot(ClientVersionPolicyMode mode,
                                std::optional<usermanager::GetClientVersionPolicyResponse> response,
                                std::optional<QDateTime> fetchedAt);

    static ClientVersionPolicySnapshot initial() { return {}; }
    // {supported, no response, no time}: never fresh.
    static ClientVersionPolicySnapshot failOpen();

    ClientVersionPolicyMode mode() const { return m_mode; }
    const std::optional<usermanager::GetClientVersionPolicyResponse> &response() const { return m_response; }
    const std::optional<QDateTime> &fetchedAt() const { return m_fetchedAt; }
    bool gated() const;

    // cacheTtlSeconds when at least 1, else six hours.
    std::chrono::seconds cacheTtl() const;
    // now - fetchedAt < cacheTtl; a time in the future is fresh, at any distance.
    bool isCacheFresh(const QDateTime &now) const;
    // The trimmed body, else the mode's fixed English sentence, else empty.
    QString userMessage() const;
    // Trimmed and lower-cased on both sides; the empty label is never disabled.
    bool isFeatureDisabled(const QString &feature) const;

private:
    ClientVersionPolicyMode m_mode = ClientVersionPolicyMode::unknown;
    std::optional<usermanager::GetClientVersionPolicyResponse> m_response;
    std::optional<QDateTime> m_fetchedAt;
};

// Soft update, update required and blocked map to their modes; everything
// else, unknown numbers included, is supported.
ClientVersionPolicyMode policyModeFromDecision(const usermanager::GetClientVersionPolicyResponse &response);

// A response with only `decision` and `reasonCode` set.
usermanager::GetClientVersionPolicyResponse
synthesizeVersionPolicyResponse(usermanager::ClientVersionPolicyDecision decision, const QString &reasonCode);

struct ClientVersionPolicyServiceOptions {
    // Null: the process-wide BackendApi.
    BackendApi *backend = nullptr;
    // The language code of the chosen application language, empty when the
    // application follows the system; null reads AppearanceSettings.
    std::function<QString()> localeCode;
    Clock *clock = &Clock::system();
    // Null: isTestBinding().
    std::function<bool()> testBinding;
};

class ClientVersionPolicyService final : public ClientVersionPolicy {
    Q_OBJECT

public:
    explicit ClientVersionPolicyService(ClientVersionPolicyServiceOptions options = {}, QObject *parent = nullptr);

    // The process-wide service, made on first use; never destroyed.
    static ClientVersionPolicyService &instance();
    // Makes the process-wide service and puts it in the policy slot and the
    // version-gate hook slot. Run at start-up before any backend call.
    static void installProcessWide();
    // Fills both slots with this service (the hook holds a guarded pointer).
    void install();

    const ClientVersionPolicySnapshot &policy() const { return m_policy; }

    // Joins a running refresh whatever `force` says; without force a fresh
    // snapshot is served as it is. Never fails.
    QCoro::Task<> refresh(bool force = false) override;
    // Forces a refresh (unless one runs), then refuses a gated build or a
    // disabled feature. Never fails.
    QCoro::Task<bool> isFeatureAllowed(QString feature) override;
    bool isFeatureDisabled(const QString &feature) const override { return m_policy.isFeatureDisabled(feature); }
    QString userMessage() const override { return m_policy.userMessage(); }

    // The backend named a version error: ask again, and gate locally when the
    // backend's answer does not already. Never fails.
    QCoro::Task<> handleVersionGateError(QString code, QString message);

private:
    QCoro::Task<> fetchPolicy();
    void publish(ClientVersionPolicySnapshot snapshot);

    ClientVersionPolicyServiceOptions m_options;
    ClientVersionPolicySnapshot m_policy;
    SingleFlight<> m_inFlight;
};

} // namespace tavin
