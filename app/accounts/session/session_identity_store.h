#pragma once

#include "settings/settings_store.h"

#include <QCoroTask>

#include <optional>

namespace tavin {

// The persisted sign-in method (auth_method) and account label
// (auth_identity). A none or empty text removes the preference; texts are
// stored as given.
class SessionIdentityStore {
public:
    explicit SessionIdentityStore(SettingsStore &settings) : m_settings(settings) {}

    QCoro::Task<std::optional<QString>> readAuthMethod() { return m_settings.readAuthMethod(); }
    QCoro::Task<std::optional<QString>> readAuthIdentity() { return m_settings.readAuthIdentity(); }
    QCoro::Task<> saveAuthMethod(std::optional<QString> method) { return m_settings.saveAuthMethod(std::move(method)); }
    QCoro::Task<> saveIdentity(std::optional<QString> identity)
    {
        return m_settings.saveAuthIdentity(std::move(identity));
    }

private:
    SettingsStore &m_settings;
};

} // namespace tavin
