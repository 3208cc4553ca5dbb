#pragma once

// The encrypted recovery backup file: one compact JSON object
// {schema, kdf, iterations, salt, nonce, ciphertext, mac}. PBKDF2-HMAC-SHA256
// (64 bytes: encryption key, MAC key) from the password; HMAC-SHA256 in
// counter mode over the nonce as the keystream; HMAC-SHA256 over schema,
// iterations, salt, nonce and ciphertext as the tag. Nothing secret is built
// into the program.

#include "accounts/recovery/secure_random.h"

#include "core/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tavin {

inline constexpr char kBackupSchema[] = "tavin-seed-backup/v1";
inline constexpr char kBackupKdf[] = "pbkdf2-hmac-sha256";
inline constexpr int kBackupIterations = 120000;
inline constexpr char kBackupDefaultFileName[] = "tavin-vpn-recovery.tavinbak";
// What import accepts: a file or an iteration count past these is refused as
// invalid (a count far above ours would keep the worker busy for minutes).
inline constexpr std::int64_t kBackupMaxIterations = 10000000;
inline constexpr qint64 kBackupMaxFileBytes = 1024 * 1024;

// A password shorter than 8 characters, or a tag mismatch (wrong password or
// an altered file).
class BackupPassphraseException : public TypedException {
public:
    explicit BackupPassphraseException(QString message)
        : TypedException(QStringLiteral("BackupPassphraseException"), std::move(message))
    {
    }
};

// The save dialog was closed without a path.
class BackupSaveCancelledException : public TypedException {
public:
    BackupSaveCancelledException()
        : TypedException(QStringLiteral("BackupSaveCancelledException"), QStringLiteral("Save cancelled"))
    {
    }
};

struct BackupKeys {
    QByteArray encryptionKey; // 32 bytes
    QByteArray macKey; // 32 bytes
};

BackupKeys deriveBackupKeys(const QString &password, const QByteArray &salt, std::int64_t iterations);
QByteArray backupKeystreamXor(const QByteArray &encryptionKey, const QByteArray &nonce, const QByteArray &data);
QByteArray backupMacInput(std::int64_t iterations, const QByteArray &salt, const QByteArray &nonce,
                          const QByteArray &ciphertext);
// Unequal lengths never match; equal ones are compared in constant time.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);
QByteArray generateBackupSalt(SecureRandom &random);

// Fails with "Recovery phrase is empty" when the phrase normalises to nothing.
QString encryptRecoveryBackup(const QString &password, const QString &phrase, int iterations,
                              SecureRandom &random = SecureRandom::system());
// Format errors ("Unsupported recovery backup", "Invalid recovery backup",
// "Invalid recovery phrase") or BackupPassphraseException on a tag mismatch.
QString decryptRecoveryBackup(const QString &password, const QString &jsonText);

// The platform's file dialogs (the screens provide them; tests script them).
class BackupFileDialogs {
public:
    virtual ~BackupFileDialogs() = default;
    // The save dialog with a suggested name and no filters; none when closed.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) = 0;
    // The open dialog with one filter; none when closed.
    virtual QCoro::Task<std::optional<QString>> pickBackupFile(QString filterName, QString mimeType,
                                                               QStringList patterns) = 0;
};

struct RecoveryBackupExportResult {
    QString path;
};

// Exports and imports backup files through the dialogs. Key derivation runs
// on one background worker thread, which gets copies of its inputs; a write
// goes through QSaveFile, so a failed one keeps the old file.
class RecoveryBackupService {
public:
    explicit RecoveryBackupService(BackupFileDialogs &dialogs, int iterations = kBackupIterations)
        : m_dialogs(dialogs), m_iterations(iterations)
    {
    }

    int iterations() const { return m_iterations; }

    QCoro::Task<RecoveryBackupExportResult> exportBackup(QString password, QString phrase);
    // The phrase, or none when no file was picked.
    QCoro::Task<std::optional<QString>> importBackup(QString password);

    QCoro::Task<std::optional<QString>> chooseSavePath();
    QCoro::Task<std::optional<QString>> pickBackupFile();

private:
    BackupFileDialogs &m_dialogs;
    int m_iterations;
};

// The worker's entry: the keys of "seedPhrase", "passphrase" and "iterations".
QString encryptRecoveryBackupInWorker(const QVariantMap &input);

} // namespace tavin
