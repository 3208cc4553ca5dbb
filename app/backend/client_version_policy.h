#pragma once

// The client version policy as the screens consult it: a forced refresh
// before the first session call, the per-feature check before an action, the
// text shown when an action is refused. One process-wide slot; until the
// policy service fills it at start-up it holds a permissive policy that allows
// everything and has nothing to say.

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace tavin {

class ClientVersionPolicy : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Never raises; a failed fetch is handled inside.
    virtual QCoro::Task<> refresh(bool force = false) = 0;
    // May refresh first; false when the build or the feature is switched off.
    virtual QCoro::Task<bool> isFeatureAllowed(QString feature) = 0;
    // From the current policy only, without a fetch.
    virtual bool isFeatureDisabled(const QString &feature) const = 0;
    // The current policy's message to the user; empty when it has none.
    virtual QString userMessage() const = 0;

signals:
    // The policy changed: screens rebuild what depends on it.
    void policyChanged();
};

// Allows every feature, never fetches.
class PermissiveClientVersionPolicy final : public ClientVersionPolicy {
public:
    using ClientVersionPolicy::ClientVersionPolicy;

    QCoro::Task<> refresh(bool force = false) override;
    QCoro::Task<bool> isFeatureAllowed(QString feature) override;
    bool isFeatureDisabled(const QString &) const override { return false; }
    QString userMessage() const override { return {}; }
};

// The process-wide policy: the one installed, else the permissive one.
ClientVersionPolicy &clientVersionPolicy();
// Installs the policy (not owned; it must outlive its users); null restores the permissive one.
void setClientVersionPolicy(ClientVersionPolicy *policy);

} // namespace tavin
