/*
 * Hands out one process-wide policy object, using a function-local permissive one whenever the
 * slot is empty.
 */
#include "backend/client_version_policy.h"

#include <QPointer>

namespace tavin {

QCoro::Task<> PermissiveClientVersionPolicy::refresh(bool) { co_return; }

QCoro::Task<bool> PermissiveClientVersionPolicy::isFeatureAllowed(QString) { co_return true; }

namespace {

QPointer<ClientVersionPolicy> &installedPolicy()
{
    // A guarded pointer: once the installed policy is destroyed this reads as null, and lookups
    // use the permissive one.
    static QPointer<ClientVersionPolicy> policy;
    return policy;
}

} // namespace

ClientVersionPolicy &clientVersionPolicy()
{
    static PermissiveClientVersionPolicy permissive;
    if (ClientVersionPolicy *policy = installedPolicy())
        return *policy;
    return permissive;
}

void setClientVersionPolicy(ClientVersionPolicy *policy) { installedPolicy() = policy; }

} // namespace tavin
