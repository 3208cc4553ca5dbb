/*
 * Keeps text secrets in the desktop keyring by running one QtKeychain job per call as a coroutine.
 * An operation builds its job, passes it to run(), which suspends until the job has finished, and
 * only then looks at its error: a missing entry is an ordinary outcome for read and remove, other
 * errors go to fail(), which throws. Callers share one storage object held in a process-wide slot.
 */
#include "settings/secure_storage.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace tavin {

namespace {

std::shared_ptr<SecureStorage> &slot()
{
    static std::shared_ptr<SecureStorage> storage = std::make_shared<KeychainSecureStorage>();
    return storage;
}

QString errorCodeName(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return QStringLiteral("no_error");
    case QKeychain::EntryNotFound: return QStringLiteral("entry_not_found");
    case QKeychain::CouldNotDeleteEntry: return QStringLiteral("could_not_delete_entry");
    case QKeychain::AccessDeniedByUser: return QStringLiteral("access_denied_by_user");
    case QKeychain::AccessDenied: return QStringLiteral("access_denied");
    case QKeychain::NoBackendAvailable: return QStringLiteral("no_backend_available");
    case QKeychain::NotImplemented: return QStringLiteral("not_implemented");
    case QKeychain::OtherError: break;
    }
    return QStringLiteral("other_error");
}

// Starts the job and waits for its end. The job is owned here, never auto-deleted.
template <typename JobType>
QCoro::Task<> run(JobType *job, QString key)
{
    // The caller's unique_ptr deletes the job after reading its error and text. With auto-delete
    // left on, the job would also delete itself once finished, and be freed twice.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    // Connected before start() in case the back end finishes synchronously.
    auto done = std::make_shared<bool>(false);
    // A signal emitted inside start() would come before the co_await below is listening, and the
    // coroutine would never resume; the flag lets it skip the wait.
    QObject::connect(job, &QKeychain::Job::finished, job, [done]() { *done = true; });
    job->start();
    if (!*done)
        co_await qCoro(job, &QKeychain::Job::finished);
}

// Whether a keyring service runs or can be started on the session bus: the
// Secret Service, or KWallet, which QtKeychain speaks to on KDE.
bool keyringServiceReachable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    static const QStringList names{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                                   QStringLiteral("org.kde.kwalletd5")};
    for (const QString &name : names) {
        // An error reply from the bus yields false here, so a failed query counts as not
        // registered.
        if (bus.interface()->isServiceRegistered(name).value())
            return true;
    }
    // A keyring that is not running yet may still be started on demand by the bus, so it counts as
    // reachable too.
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    for (const QString &name : names) {
        if (activatable.contains(name))
            return true;
    }
    return false;
}

[[noreturn]] void fail(const QKeychain::Job &job, const QString &what)
{
    // A refusal of a running keyring keeps its own code; without any keyring
    // service the user has something else to do (start one).
    const bool refused = job.error() == QKeychain::AccessDenied || job.error() == QKeychain::AccessDeniedByUser;
    // With no keyring service, OtherError becomes "no_keyring_service"; with one it becomes
    // "other_error". AccessDenied stays "access_denied" without the bus being asked.
    const QString code = !refused && !keyringServiceReachable() ? QString::fromLatin1(kNoKeyringServiceCode)
                                                                : errorCodeName(job.error());
    throw SecureStorageException(
        QStringLiteral("Could not %1 \"%2\" in the secure storage: %3").arg(what, job.key(), job.errorString()), code);
}

} // namespace

// The reference does not keep the storage alive: setSecureStorage() drops the slot's share, so
// replace it only when no operation is in progress or another owner holds the old one.
SecureStorage &secureStorage() { return *slot(); }

void setSecureStorage(std::shared_ptr<SecureStorage> storage) { slot() = std::move(storage); }

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    co_await run(job.get(), key);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail(*job, QStringLiteral("read"));
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setTextData(value);
    co_await run(job.get(), key);
    if (job->error() != QKeychain::NoError)
        fail(*job, QStringLiteral("write"));
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    co_await run(job.get(), key);
    // EntryNotFound passes as success, so removing twice is harmless.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(*job, QStringLiteral("delete"));
}

} // namespace tavin
