#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tavin {

// The secure values the backend client keeps (install rollout hash, session
// tokens). Production uses the application's secure storage; tests hand in
// their own store.
class SecureValueStore {
public:
    virtual ~SecureValueStore() = default;
    // `migrate` moves a copy left in the plain preferences by an older version.
    virtual QCoro::Task<std::optional<QString>> read(QString key, bool migrate) = 0;
    // A trimmed non-empty value is stored; none or blank deletes the key.
    virtual QCoro::Task<> write(QString key, std::optional<QString> value) = 0;
};

// The application's secure storage (the system keyring).
std::shared_ptr<SecureValueStore> defaultSecureValueStore();

} // namespace tavin
