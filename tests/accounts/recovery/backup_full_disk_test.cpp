// A failed export write keeps the old backup: the export target lies on a
// small tmpfs (in this test's own mount namespace) that is full.
#include "common/run_sync.h"

#include "accounts/recovery/recovery_backup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

using namespace tavin;
using namespace tavin::test;

namespace {

// Answers both the save and the open dialog with the same path, so an import reads back what the
// export wrote.
class FixedDialogs : public BackupFileDialogs {
public:
    explicit FixedDialogs(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override
    {
        std::optional<QString> path = m_path;
        co_return path;
    }
    QCoro::Task<std::optional<QString>> pickBackupFile(QString, QString, QStringList) override
    {
        std::optional<QString> path = m_path;
        co_return path;
    }

private:
    QString m_path;
};

const QString kPhrase =
    QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access accident");
const QString kOtherPhrase =
    QStringLiteral("lend lemon legend left lecture leaf layer lawsuit law laundry latin later");

} // namespace

TEST(RecoveryBackupFile, AFailedWriteKeepsTheOldBackup)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    // Mounting needs the privilege to do so in the current mount namespace. The small size means
    // that at most 16 blocks of 4096 bytes fill it.
    ASSERT_EQ(mount("tavin-test", mountPoint.constData(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);

    const QString path = dir.filePath(QStringLiteral("tavin-vpn-recovery.tavinbak"));
    FixedDialogs dialogs(path);
    RecoveryBackupService service(dialogs, 1000);
    runSync(service.exportBackup(QStringLiteral("backup-password-1"), kPhrase));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    // Fill the file system.
    QFile filler(dir.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // The flush pushes QFile's buffer to the file system, so a full disk is noticed here and ends
    // the loop.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    // A different phrase is exported this time, so the import further down can tell the old backup
    // from a new one.
    EXPECT_ANY_THROW(runSync(service.exportBackup(QStringLiteral("backup-password-1"), kOtherPhrase)));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    saved.close();
    EXPECT_EQ(runSync(service.importBackup(QStringLiteral("backup-password-1"))), kPhrase);
    // No temporary file is left behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"filler", "tavin-vpn-recovery.tavinbak"}));

    // Comes before dir is destroyed, because a directory cannot be removed while something is
    // mounted on it. Open files would keep the mount busy, which is why saved and filler are
    // closed earlier.
    umount(mountPoint.constData());
}
