#include "backend/secure_value_store.h"

#include "core/app_exception.h"

#ifdef TAVIN_HAVE_SECURE_VALUES
#include "frame/secure_values.h"
#endif

namespace tavin {

namespace {

class KeyringSecureValueStore : public SecureValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key, bool migrate) override
    {
#ifdef TAVIN_HAVE_SECURE_VALUES
        co_return co_await readSecureValue(std::move(key), migrate);
#else
        throw StateError(QStringLiteral("Secure storage is not available"));
        co_return std::nullopt;
#endif
    }

    QCoro::Task<> write(QString key, std::optional<QString> value) override
    {
#ifdef TAVIN_HAVE_SECURE_VALUES
        co_await writeSecureValue(std::move(key), std::move(value));
#else
        throw StateError(QStringLiteral("Secure storage is not available"));
        co_return;
#endif
    }
};

} // namespace

std::shared_ptr<SecureValueStore> defaultSecureValueStore()
{
    static const auto store = std::make_shared<KeyringSecureValueStore>();
    return store;
}

} // namespace tavin
