// Nothing here logs the phrase, the password or any derived value.

#include "accounts/recovery/recovery_backup.h"

#include "accounts/recovery/recovery_phrase.h"
#include "core/bounded_file_reader.h"
#include "core/json_readers.h"

#include <QCoroFuture>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThreadPool>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/crypto.h>

#include <exception>

namespace tavin {

namespace {

// Length of each derived key and also of one HMAC-SHA256 output, which backupKeystreamXor() relies
// on as its block size.
constexpr int kKeyBytes = 32;
// Length of a new salt and a new nonce, and the least that decryption accepts for either.
constexpr int kSaltBytes = 16;
constexpr int kMinPasswordLength = 8;

const QString kUnsupported = QStringLiteral("Unsupported recovery backup");
const QString kInvalid = QStringLiteral("Invalid recovery backup");
const QString kInvalidPhrase = QStringLiteral("Invalid recovery phrase");
const QString kEmptyPhrase = QStringLiteral("Recovery phrase is empty");

const unsigned char *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// Returns the 32 raw bytes of the tag. OpenSSL reports a failure as a null result, which becomes a
// StateError.
QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), key.size(), bytesOf(data), static_cast<size_t>(data.size()), out, &length))
        throw StateError(QStringLiteral("HMAC-SHA256 failed"));
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<int>(length));
}

// Most significant byte first on any machine: 1000 (0x3E8) becomes 00 00 03 E8. The byte order is
// part of the backup format.
QByteArray bigEndian32(std::uint32_t value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    bytes[0] = static_cast<char>(value >> 24);
    bytes[1] = static_cast<char>(value >> 16);
    bytes[2] = static_cast<char>(value >> 8);
    bytes[3] = static_cast<char>(value);
    return bytes;
}

std::string base64Of(const QByteArray &data) { return data.toBase64().toStdString(); }

QByteArray decodeBase64(const Json &object, const char *key)
{
    // A missing field yields an empty array, which the length checks in decryptRecoveryBackup()
    // reject. A field of the wrong type throws here.
    const auto found = object.find(key);
    if (found == object.end())
        return QByteArray();
    if (!found->is_string())
        throw FormatException(kInvalid);
    // Without the abort option Qt skips characters that are not Base64 and returns altered bytes
    // instead of an error.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(found->get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatException(kInvalid);
    return *decoded;
}

std::int64_t readIterations(const Json &object)
{
    const auto found = object.find("iterations");
    // Zero stands for a missing count and fails the caller's range check.
    if (found == object.end())
        return 0;
    // A count above the limit is returned as the limit plus one, which the caller rejects.
    // Converting it directly could wrap: 2^64 - 1 would turn into -1.
    if (found->is_number_unsigned())
        return found->get<std::uint64_t>() > static_cast<std::uint64_t>(kBackupMaxIterations)
            ? kBackupMaxIterations + 1
            : found->get<std::int64_t>();
    // Fractions such as 1.5 and non-numbers throw; a negative integer is returned and fails the
    // caller's check.
    if (!found->is_number_integer())
        throw FormatException(kInvalid);
    return found->get<std::int64_t>();
}

// Strict UTF-8: any invalid sequence fails with `message`.
QString decodeUtf8(const QByteArray &bytes, const QString &message)
{
    // Stateless makes a sequence cut off at the end count as an error; otherwise the decoder would
    // hold it back and wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatException(message);
    return text;
}

// Export and import both use the trimmed text, so blanks around a password do not change the key.
// The length is taken after trimming, in UTF-16 units: "  abc  " counts as 3 and is refused.
QString trimmedPassword(const QString &password)
{
    const QString trimmed = password.trimmed();
    if (trimmed.size() < kMinPasswordLength)
        throw BackupPassphraseException(QStringLiteral("Use at least 8 characters for the backup password."));
    return trimmed;
}

// The one background worker of the application.
QThreadPool &backupWorker()
{
    // One thread means the jobs run one after another. The pool sits behind a pointer that is not
    // deleted, so no destructor waits for a running job at exit.
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool();
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

// Holds either the text or the failure; `text` means something only while `failure` is null.
struct WorkerResult {
    QString text;
    std::exception_ptr failure;
};

// Runs `work` on the worker with its own copies; its failure is rethrown here.
template <typename Work>
QCoro::Task<QString> onWorker(Work work)
{
    // The exception travels as a value, so its own type, such as BackupPassphraseException,
    // reaches the awaiting code. Letting it escape into the future would make Qt wrap it in
    // another type.
    QFuture<WorkerResult> future = QtConcurrent::run(&backupWorker(), [work = std::move(work)]() {
        WorkerResult result;
        try {
            result.text = work();
        } catch (...) {
            result.failure = std::current_exception();
        }
        return result;
    });
    const WorkerResult result = co_await future;
    if (result.failure)
        std::rethrow_exception(result.failure);
    co_return result.text;
}

} // namespace

// Derives 64 bytes with PBKDF2 in one run: the first 32 are the encryption key, the last 32 the
// MAC key. Both backup directions depend on this split.
BackupKeys deriveBackupKeys(const QString &password, const QByteArray &salt, std::int64_t iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray derived(2 * kKeyBytes, Qt::Uninitialized);
    // The range is tested before the cast to int, and the short circuit keeps PBKDF2 from running
    // with a bad count.
    if (iterations < 1 || iterations > kBackupMaxIterations
        || PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(), bytesOf(salt), salt.size(),
                             static_cast<int>(iterations), EVP_sha256(), derived.size(),
                             reinterpret_cast<unsigned char *>(derived.data()))
            != 1)
        throw StateError(QStringLiteral("PBKDF2 failed"));
    // left() and mid() copy the bytes, so wiping the joint buffer below leaves both keys intact.
    BackupKeys keys{derived.left(kKeyBytes), derived.mid(kKeyBytes)};
    OPENSSL_cleanse(derived.data(), static_cast<size_t>(derived.size()));
    return keys;
}

// Encrypts and decrypts alike, since XOR with the same keystream undoes itself. Block n of the
// stream is the HMAC of the nonce followed by n as four bytes. For 100 bytes it computes blocks 0
// to 3 and uses 4 bytes of the last; offset 40 takes byte 8 of block 1. One key and nonce pair
// gives one keystream, so each export needs fresh values.
QByteArray backupKeystreamXor(const QByteArray &encryptionKey, const QByteArray &nonce, const QByteArray &data)
{
    QByteArray out = data;
    QByteArray block;
    for (int offset = 0; offset < out.size(); ++offset) {
        const int index = offset % kKeyBytes;
        if (index == 0)
            block = hmacSha256(encryptionKey, nonce + bigEndian32(static_cast<std::uint32_t>(offset / kKeyBytes)));
        out[offset] = static_cast<char>(out[offset] ^ block[index]);
    }
    return out;
}

// Joins the fields that the tag protects. Writing and reading share this function; a changed order
// or encoding would make existing backups fail the tag check.
QByteArray backupMacInput(std::int64_t iterations, const QByteArray &salt, const QByteArray &nonce,
                          const QByteArray &ciphertext)
{
    return QByteArray(kBackupSchema) + bigEndian32(static_cast<std::uint32_t>(iterations & 0xffffffff)) + salt + nonce
        + ciphertext;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The lengths must match first, because the comparison below reads a.size() bytes from both
    // buffers.
    if (a.size() != b.size())
        return false;
    // CRYPTO_memcmp takes the same time wherever the first difference lies, unlike an ordinary
    // comparison.
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QByteArray generateBackupSalt(SecureRandom &random) { return random.bytes(kSaltBytes); }

QString encryptRecoveryBackup(const QString &password, const QString &phrase, int iterations, SecureRandom &random)
{
    const QString normalized = normalizeRecoveryPhrase(phrase);
    if (normalized.isEmpty())
        throw FormatException(kEmptyPhrase);
    // Salt and nonce are two separate draws: the salt goes into the key derivation, the nonce into
    // the keystream.
    const QByteArray salt = generateBackupSalt(random);
    const QByteArray nonce = generateBackupSalt(random);
    const BackupKeys keys = deriveBackupKeys(password, salt, iterations);
    const QByteArray ciphertext = backupKeystreamXor(keys.encryptionKey, nonce, normalized.toUtf8());
    // The tag is computed over the ciphertext, so decryption can verify it before it decrypts
    // anything.
    const QByteArray tag = hmacSha256(keys.macKey, backupMacInput(iterations, salt, nonce, ciphertext));

    Json file = Json::object();
    file["schema"] = kBackupSchema;
    file["kdf"] = kBackupKdf;
    file["iterations"] = iterations;
    file["salt"] = base64Of(salt);
    file["nonce"] = base64Of(nonce);
    file["ciphertext"] = base64Of(ciphertext);
    file["mac"] = base64Of(tag);
    return QString::fromStdString(file.dump());
}

// Checks in a fixed order: schema, field formats and ranges, tag, then the phrase itself. Text
// that is not JSON or has another schema is reported as unsupported, and a bad field as invalid.
QString decryptRecoveryBackup(const QString &password, const QString &jsonText)
{
    Json file;
    try {
        file = Json::parse(jsonText.toStdString());
    } catch (const Json::exception &) {
        throw FormatException(kUnsupported);
    }
    const auto schema = file.is_object() ? file.find("schema") : file.end();
    if (!file.is_object() || schema == file.end() || !schema->is_string()
        || schema->get<std::string>() != kBackupSchema)
        throw FormatException(kUnsupported);

    const std::int64_t iterations = readIterations(file);
    const QByteArray salt = decodeBase64(file, "salt");
    const QByteArray nonce = decodeBase64(file, "nonce");
    const QByteArray ciphertext = decodeBase64(file, "ciphertext");
    const QByteArray tag = decodeBase64(file, "mac");
    // Bounding the count before the key derivation keeps a file from demanding unlimited work.
    // Fields left empty by decodeBase64() end here too.
    if (iterations <= 0 || iterations > kBackupMaxIterations || salt.size() < kSaltBytes || nonce.size() < kSaltBytes
        || ciphertext.isEmpty() || tag.isEmpty())
        throw FormatException(kInvalid);

    const BackupKeys keys = deriveBackupKeys(password, salt, iterations);
    const QByteArray expected = hmacSha256(keys.macKey, backupMacInput(iterations, salt, nonce, ciphertext));
    // A wrong password gives another MAC key and so another tag, which looks the same as a changed
    // file; one message covers both.
    if (!constantTimeEquals(expected, tag))
        throw BackupPassphraseException(QStringLiteral("Wrong password or altered backup"));

    const QString phrase =
        normalizeRecoveryPhrase(decodeUtf8(backupKeystreamXor(keys.encryptionKey, nonce, ciphertext), kInvalidPhrase));
    // A matching tag shows that the bytes are unchanged, not that they hold a full phrase, so the
    // words are still counted.
    if (phrase.split(u' ', Qt::SkipEmptyParts).size() != kRecoveryPhraseLength)
        throw FormatException(kInvalidPhrase);
    return phrase;
}

// Takes its input as a map under the same keys that exportBackup() fills in. A missing count reads
// as 0, and the key derivation then throws.
QString encryptRecoveryBackupInWorker(const QVariantMap &input)
{
    return encryptRecoveryBackup(input.value(QStringLiteral("passphrase")).toString(),
                                 input.value(QStringLiteral("seedPhrase")).toString(),
                                 input.value(QStringLiteral("iterations")).toInt());
}

QCoro::Task<std::optional<QString>> RecoveryBackupService::chooseSavePath()
{
    return m_dialogs.chooseSavePath(QString::fromLatin1(kBackupDefaultFileName));
}

QCoro::Task<std::optional<QString>> RecoveryBackupService::pickBackupFile()
{
    return m_dialogs.pickBackupFile(QStringLiteral("Tavin encrypted recovery backup"),
                                    QStringLiteral("application/json"),
                                    {QStringLiteral("*.tavinbak"), QStringLiteral("*.json")});
}

QCoro::Task<RecoveryBackupExportResult> RecoveryBackupService::exportBackup(QString password, QString phrase)
{
    // Phrase and password are checked before the file dialog opens, so the user does not pick a
    // path in vain.
    const QString normalized = normalizeRecoveryPhrase(phrase);
    if (normalized.isEmpty())
        throw FormatException(kEmptyPhrase);
    const QString secret = trimmedPassword(password);
    const std::optional<QString> path = co_await chooseSavePath();
    // A cancelled save is an exception here, while importBackup() answers a cancelled choice with
    // an empty result.
    if (!path || path->isEmpty())
        throw BackupSaveCancelledException();

    // The lambda below copies this map, so the worker thread shares no members with the service.
    QVariantMap input{{QStringLiteral("seedPhrase"), normalized},
                      {QStringLiteral("passphrase"), secret},
                      {QStringLiteral("iterations"), m_iterations}};
    // Named: g++ 12 destroys a capturing lambda written inside a co_await operand twice.
    auto encrypt = onWorker([input]() { return encryptRecoveryBackupInWorker(input); });
    const QString json = co_await std::move(encrypt);

    // Unbuffered: Qt 6.4's QSaveFile misses a failure that only shows when its
    // buffer is flushed at commit (a full disk) and renames an empty file
    // over the old backup.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppException(QStringLiteral("Could not open the backup file for writing: ") + file.errorString());
    // Owner only, whatever the umask or the mode of a file it replaces; set before any byte is written.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        file.commit();
        throw AppException(QStringLiteral("Could not open the backup file for writing: ") + file.errorString());
    }
    const QByteArray bytes = json.toUtf8();
    // A short write counts as a failure as well, because a truncated backup could not be restored.
    if (file.write(bytes) != bytes.size()) {
        // Saved before the two calls below, which can replace the error text.
        const QString reason = file.errorString();
        // After cancelWriting(), commit() throws the temporary file away, and a backup already at
        // that path stays as it was.
        file.cancelWriting();
        file.commit();
        throw AppException(QStringLiteral("Could not write the backup file: ") + reason);
    }
    // Only this step moves the finished temporary file to the chosen path.
    if (!file.commit())
        throw AppException(QStringLiteral("Could not write the backup file: ") + file.errorString());
    co_return RecoveryBackupExportResult{*path};
}

QCoro::Task<std::optional<QString>> RecoveryBackupService::importBackup(QString password)
{
    const QString secret = trimmedPassword(password);
    const std::optional<QString> path = co_await pickBackupFile();
    if (!path || path->isEmpty())
        co_return std::nullopt;

    // Opened without blocking and read up to the bound: a FIFO or a device picked in the dialog cannot hang the screen.
    const BoundedRead read = BoundedFileReader::readFile(*path, 0, kBackupMaxFileBytes, true);
    // A file above the size bound is treated as an invalid backup, not as a read error.
    if (read.status == BoundedRead::Status::tooLarge)
        throw FormatException(kInvalid);
    if (!read.ok())
        throw AppException(QStringLiteral("Could not open the backup file: ") + read.problem(kBackupMaxFileBytes));
    const QString text = decodeUtf8(read.bytes, kInvalid);
    // Key derivation is slow on purpose, so it runs on the worker and leaves the calling thread
    // free. Its exceptions come out of the await below.
    auto decrypt = onWorker([secret, text]() { return decryptRecoveryBackup(secret, text); });
    co_return co_await std::move(decrypt);
}

} // namespace tavin
