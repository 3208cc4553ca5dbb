/*
 * Puts secrets into secure storage and clears plain preferences of the same key. The secure step
 * is awaited first; if it throws, the plain copy is not touched.
 */
#include "settings/secure_values.h"

#include "settings/preferences_store.h"
#include "settings/secure_storage.h"

namespace tavin {

QCoro::Task<> writeSecureValue(QString key, std::optional<QString> value)
{
    // A missing value and one of only spaces both become empty here and delete the key; " abc " is
    // stored as "abc".
    const QString trimmed = value.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        co_await secureStorage().write(key, trimmed);
    else
        co_await secureStorage().remove(key);
    co_await removePlainPreference(key);
}

QCoro::Task<std::optional<QString>> readSecureValue(QString key, bool migrate)
{
    const std::optional<QString> stored = co_await secureStorage().read(key);
    if (stored && !stored->isEmpty()) {
        if (migrate)
            co_await removePlainPreference(key);
        co_return stored;
    }
    if (!migrate)
        co_return stored;
    const std::optional<QString> plain = PreferencesStore::instance().text(key);
    // The copy must succeed before the plain key goes: if this write throws, the value survives in
    // the preferences and the next migrating read tries again.
    if (plain && !plain->isEmpty())
        co_await secureStorage().write(key, *plain);
    co_await removePlainPreference(key);
    // An empty secure value with no plain copy gives nullopt here, but the empty text without
    // migrate.
    co_return plain;
}

QCoro::Task<> removePlainPreference(QString key)
{
    PreferencesStore::instance().remove(key);
    co_return;
}

QCoro::Task<> saveRefreshToken(std::optional<QString> refreshToken)
{
    co_await writeSecureValue(QString::fromLatin1(secure_keys::refreshToken), std::move(refreshToken));
}

QCoro::Task<> saveAccessTokenAndUserId(std::optional<QString> accessToken, std::optional<QString> userId)
{
    co_await writeSecureValue(QString::fromLatin1(secure_keys::accessToken), std::move(accessToken));
    co_await writeSecureValue(QString::fromLatin1(secure_keys::userId), std::move(userId));
}

} // namespace tavin
