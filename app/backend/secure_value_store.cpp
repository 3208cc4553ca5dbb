/*
 * Adapts the free functions readSecureValue and writeSecureValue to the SecureValueStore
 * interface, handing their tasks straight back to the caller.
 */
#include "backend/secure_value_store.h"

#include "settings/secure_values.h"

namespace tavin {

namespace {

class KeyringSecureValueStore : public SecureValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key, bool migrate) override
    {
        return readSecureValue(std::move(key), migrate);
    }

    QCoro::Task<> write(QString key, std::optional<QString> value) override
    {
        return writeSecureValue(std::move(key), std::move(value));
    }
};

} // namespace

std::shared_ptr<SecureValueStore> defaultSecureValueStore()
{
    // Created on the first call, with thread-safe initialisation; later callers share the same
    // object.
    static const auto store = std::make_shared<KeyringSecureValueStore>();
    return store;
}

} // namespace tavin
