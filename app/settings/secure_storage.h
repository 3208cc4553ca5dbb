#pragma once

// The platform's secure storage: the desktop's Secret Service reached through
// QtKeychain. There is never a plaintext fallback: a missing or locked
// Secret Service fails the call with SecureStorageException.

#include "core/app_exception.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tavin {

// The code of a SecureStorageException when no keyring service runs or can
// be started on the session bus.
inline constexpr char kNoKeyringServiceCode[] = "no_keyring_service";

class SecureStorageException : public TypedException {
public:
    SecureStorageException(QString message, QString code)
        : TypedException(QStringLiteral("SecureStorageException"), std::move(message), std::move(code))
    {
    }
};

class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    // nullopt when the key has no value.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deleting a missing key succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

class KeychainSecureStorage : public SecureStorage {
public:
    // Every entry is filed under this service name; keys are used as given.
    explicit KeychainSecureStorage(QString service = QStringLiteral("tavin-vpn"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

// The process-wide secure storage (a KeychainSecureStorage for "tavin-vpn"
// unless replaced). Tests running in parallel against one keyring install
// their own service name here.
SecureStorage &secureStorage();
void setSecureStorage(std::shared_ptr<SecureStorage> storage);

} // namespace tavin
