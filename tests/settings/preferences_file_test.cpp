// The settings file as another program may leave it. Runs in a mount namespace
// of its own, where a read-only tmpfs makes a directory unwritable even for root.
#include "settings/preferences_store.h"

#include "core/app_exception.h"
#include "settings/settings_save_failure.h"
#include "settings/shared_texts.h"
#include "common/hostile_files.h"
#include "common/log_capture.h"
#include "common/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDataStream>

#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

using namespace tavin;
using namespace tavin::test;

namespace {

// Holds more keys than a test changes, so a save that lost the others would show.
const QByteArray kValidText = "[General]\nkill_switch=true\nlocale=ru\nauth_identity=user@example.com\n";

// The marker keeps a file that cannot be opened apart from an empty one when contents are
// compared.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The failure's message, or none.
template <typename F>
std::optional<QString> failureOf(F &&call)
{
    // Only an AppException counts as a reported failure; an exception of another type passes
    // through and fails the test.
    try {
        call();
    } catch (const AppException &error) {
        return error.message();
    }
    return std::nullopt;
}

// The same seed gives the same bytes on each run, so a failure can be repeated, and different
// seeds tell one damaged file from another.
QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

} // namespace

TEST(PreferencesFile, HostileFilesAreRefusedOrReadWithinBoundsAndLeftAsTheyAre)
{
    for (const HostileFile &c : hostileFiles(kValidText)) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        c.make(path);
        // Taken before the store exists, so that anything its constructor changed on disk would
        // show as well.
        const QByteArray before = diskState(dir.path());
        PreferencesStore store(path);
        // The work below only records its results; they are asserted after the measured run is
        // over.
        std::optional<QString> readFailure;
        std::optional<QString> removeFailure;
        std::optional<QString> writeFailure;
        std::optional<QString> locale;
        std::optional<PreferencesStore::Damage> damage;
        LogCapture log;
        const TickReport report = runWhileTicking(
            [&] {
                readFailure = failureOf([&] { locale = store.text(QStringLiteral("locale")); });
                damage = store.damage();
                // Nothing to remove from a file that shows no values.
                if (damage)
                    removeFailure = failureOf([&] { store.remove(QStringLiteral("locale")); });
                // What is not a regular file is never replaced either.
                if (c.kind == HostileFile::notRegular)
                    writeFailure = failureOf([&] { store.setBoolean(QStringLiteral("kill_switch"), false); });
            },
            {path, path + QStringLiteral(".fifo")});
        EXPECT_EQ(diskState(dir.path()), before);
        // Limits on the measured work: no pause of 100 ms or more between ticks and less than 50
        // MiB (51200 KiB) of extra memory, whatever the file is.
        EXPECT_LT(report.longestGapMs, 100);
        EXPECT_LT(report.peakGrowthKiB, 50 * 1024);
        EXPECT_EQ(readFailure, std::nullopt) << "a damaged file reads as the defaults";
        EXPECT_EQ(removeFailure, std::nullopt);
        const QString reason = c.kind == HostileFile::notRegular ? QStringLiteral("not a regular file")
                                                                 : QStringLiteral("larger than 1024 KiB");
        if (c.refused()) {
            EXPECT_EQ(locale, std::nullopt);
            ASSERT_TRUE(damage);
            EXPECT_EQ(damage->problem, reason);
            // A file that is too large is moved aside by the next write, so that write can go on.
            // Something that is not a regular file stays where it is, and the write is refused
            // instead.
            EXPECT_EQ(damage->keptOnWrite, c.kind == HostileFile::tooLarge);
            // The store was asked for a text, for its damage and for a removal, yet the log must
            // hold exactly one line about the file.
            EXPECT_EQ(
                log.linesStartingWith(QStringLiteral("⚠️ Could not read the settings file")),
                QStringList(QStringLiteral("⚠️ Could not read the settings file %1 (%2): the defaults are used")
                                .arg(path, reason)))
                << "logged once";
        }
        if (c.kind == HostileFile::notRegular) {
            EXPECT_EQ(writeFailure, QStringLiteral("Could not write the settings file %1 (%2)").arg(path, reason));
        }
    }
}

TEST(PreferencesFile, AnUnreadableFileIsKeptAsBrokenAndTheChangeGoesToAFreshFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QByteArray damaged = randomBytes(7, 4096);
    writeBytes(path, damaged);

    PreferencesStore store(path);
    // Every read sees it, the second too (QSettings would reuse its first parse and say nothing).
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(store.boolean(QStringLiteral("kill_switch")), std::nullopt);
        const auto damage = store.damage();
        ASSERT_TRUE(damage);
        EXPECT_EQ(damage->problem, QStringLiteral("malformed"));
        EXPECT_TRUE(damage->keptOnWrite);
        EXPECT_EQ(damage->keptAs, path + QStringLiteral(".broken"));
    }
    // The damage is found from the file itself, so a second store on the same path reports it too.
    EXPECT_TRUE(PreferencesStore(path).damage());
    // Reading alone moves nothing: until the first write, the damaged bytes stay under their own
    // name.
    EXPECT_EQ(bytesOf(path), damaged);

    LogCapture log;
    EXPECT_EQ(failureOf([&] { store.setBoolean(QStringLiteral("kill_switch"), true); }), std::nullopt);
    EXPECT_EQ(bytesOf(path + QStringLiteral(".broken")), damaged);
    EXPECT_EQ(PreferencesStore(path).boolean(QStringLiteral("kill_switch")), true);
    // The fresh file holds just the key that was written; nothing is recovered from the damaged
    // one.
    EXPECT_EQ(PreferencesStore(path).text(QStringLiteral("locale")), std::nullopt);
    EXPECT_EQ(
        log.linesStartingWith(QStringLiteral("⚠️ The settings file ")),
        QStringList(QStringLiteral("⚠️ The settings file %1 could not be read (malformed): kept as %1.broken, "
                                   "saved to a fresh file")
                        .arg(path)));
    // Moved aside once: the fresh file takes the next writes.
    store.setText(QStringLiteral("locale"), QStringLiteral("ru"));
    // Still one line after the second write, as the file it found was readable and nothing had to
    // be moved.
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("⚠️ The settings file ")).size(), 1);
    EXPECT_EQ(PreferencesStore(path).text(QStringLiteral("locale")), QStringLiteral("ru"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The fresh file is readable and writable by its owner alone; the mask drops the file type
    // bits from the mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Damaged again, and then too large: an existing kept file is never replaced.
    const QByteArray second = randomBytes(8, 4096);
    writeBytes(path, second);
    store.setText(QStringLiteral("locale"), QStringLiteral("zh"));
    // One byte over the limit, the smallest size that is refused.
    QByteArray large(PreferencesStore::kMaxBytes + 1, 'x');
    writeBytes(path, large);
    EXPECT_FALSE(store.contains(QStringLiteral("locale")));
    // ".broken" and ".broken.1" are taken by the two earlier files, so the next free name ends in
    // 2. It is announced before the write that uses it.
    EXPECT_EQ(store.damage()->keptAs, path + QStringLiteral(".broken.2"));
    store.setText(QStringLiteral("locale"), QStringLiteral("ar"));
    // Each kept file still holds its own bytes, so no later damage overwrote an earlier copy.
    EXPECT_EQ(bytesOf(path + QStringLiteral(".broken")), damaged);
    EXPECT_EQ(bytesOf(path + QStringLiteral(".broken.1")), second);
    EXPECT_EQ(bytesOf(path + QStringLiteral(".broken.2")), large);
    EXPECT_EQ(PreferencesStore(path).text(QStringLiteral("locale")), QStringLiteral("ar"));
}

TEST(PreferencesFile, ALinkedSettingsFileStaysALink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("dotfiles.ini"));
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    writeBytes(target, kValidText);
    ASSERT_TRUE(QFile::link(target, path));
    PreferencesStore store(path);
    EXPECT_EQ(store.text(QStringLiteral("locale")), QStringLiteral("ru"));
    store.setText(QStringLiteral("locale"), QStringLiteral("zh"));
    // A save that renamed a new file over this path would turn the link into a plain file; the
    // write has to land in the target.
    EXPECT_EQ(QFile::symLinkTarget(path), target);
    EXPECT_EQ(PreferencesStore(target).text(QStringLiteral("locale")), QStringLiteral("zh"));
    // The key that was not changed survives the save.
    EXPECT_EQ(PreferencesStore(target).boolean(QStringLiteral("kill_switch")), true);
}

TEST(PreferencesFile, AWriteThatFailsIsReportedAndChangesNothing)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    // Mounted over the temporary folder, so both settings files below live on a file system that
    // can be switched to read-only.
    ASSERT_EQ(::mount("tavin-test", mountPoint.constData(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QString damagedPath = dir.filePath(QStringLiteral("damaged.ini"));
    writeBytes(path, kValidText);
    writeBytes(damagedPath, randomBytes(9, 4096));
    // The files have to be written before this remount, as nothing can be created afterwards.
    ASSERT_EQ(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    const QByteArray before = diskState(dir.path());

    PreferencesStore store(path);
    const auto failure = failureOf([&] { store.setText(QStringLiteral("locale"), QStringLiteral("zh")); });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Could not write the settings file ") + path))
        << failure->toStdString();
    // The store must not keep the refused value in memory: it still reads what is on disk.
    EXPECT_EQ(store.text(QStringLiteral("locale")), QStringLiteral("ru"));
    // Nor is an unreadable file moved aside when the fresh one cannot be written.
    PreferencesStore damaged(damagedPath);
    EXPECT_TRUE(failureOf([&] { damaged.setBoolean(QStringLiteral("kill_switch"), true); }));
    EXPECT_EQ(diskState(dir.path()), before);
    ::umount(mountPoint.constData());
}

namespace {

// The texts in Refusal::told follow this order, and the test matches them to languages by index.
constexpr AppLanguage kLanguages[] = {AppLanguage::en, AppLanguage::ru, AppLanguage::zh, AppLanguage::ar};

// What a change's failed save shows: the failure and what the user is told in each language.
struct Refusal {
    bool unusable = false;
    // Stays -1 unless a SettingsFileUnusable was caught.
    int cause = -1;
    QString where;
    QString message;
    // Empty when the save went through, which is how the test notices a save that should have
    // failed.
    QStringList told;
};

// Tries one save. The exception is kept, so that the text for the user can be made from it in each
// language, and then thrown again to read the details its type offers.
Refusal refusalOfSave(const QString &path)
{
    std::exception_ptr failure;
    try {
        PreferencesStore(path).setText(QStringLiteral("locale"), QStringLiteral("zh"));
        return {};
    } catch (...) {
        failure = std::current_exception();
    }
    Refusal refusal;
    for (const AppLanguage language : kLanguages)
        refusal.told << settingsSaveFailedText(failure, lookupAppLocalizations(language));
    try {
        std::rethrow_exception(failure);
    } catch (const SettingsFileUnusable &unusable) {
        refusal.unusable = true;
        refusal.cause = int(unusable.cause());
        refusal.where = unusable.where();
        refusal.message = unusable.message();
    } catch (const AppException &error) {
        refusal.message = error.message();
    }
    return refusal;
}

// Used as both user and group id; on Linux it conventionally belongs to nobody.
constexpr uid_t kNobody = 65534;

// refusalOfSave as a user without root's rights meets it: in a forked child
// that becomes nobody, with `scratch` (nobody's) as its temporary folder.
Refusal refusalOfSaveAsNobody(const QString &path, const QString &scratch)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    // The child ends with _exit, so destructors and exit handlers copied from the parent do not
    // run in it; a QTemporaryDir, for one, would delete a folder the parent still uses.
    if (child == 0) {
        Refusal refusal;
        // Sent as it is when one of the steps below fails, so the parent can tell that apart from
        // a refused save.
        refusal.message = QStringLiteral("the child could not become nobody");
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups or group id.
        if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
            qputenv("TMPDIR", QFile::encodeName(scratch));
            refusal = refusalOfSave(path);
        }
        QByteArray bytes;
        // The parent reads these fields back in the same order, so the two lists must change
        // together.
        QDataStream(&bytes, QIODevice::WriteOnly)
            << refusal.unusable << refusal.cause << refusal.where << refusal.message << refusal.told;
        // A write to a pipe may take only part of the bytes, so the rest is sent from where it
        // stopped.
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(report[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(report[1]);
    // The parent's write end had to be closed first: while it is open, the read below never sees
    // the end of the data.
    QByteArray bytes;
    char buffer[4096];
    // Reads to the end before waiting for the child; the other way round, a report larger than the
    // pipe's buffer would leave both waiting for each other.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(report[0]);
    // Collects the ended child so that it does not stay as a zombie; after a failed fork there is
    // none to wait for.
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    Refusal refusal;
    QDataStream(bytes) >> refusal.unusable >> refusal.cause >> refusal.where >> refusal.message >> refusal.told;
    return refusal;
}

// Fills the file system of `folder` with one file until no byte more fits.
int fillDisk(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // Saved before close, which may overwrite errno. The caller compares it with ENOSPC.
    const int code = errno;
    ::close(fd);
    return code;
}

// The mask 07777 keeps the setuid, setgid and sticky bits as well as the permissions.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

// A change that trying again at once cannot save says where and why in each
// language, the place isolated (texts.h), and changes nothing on disk, not
// even the folder's mode. The read-only cases are a read-only mount and the
// folder without permission a save by nobody: root, who runs the suite,
// writes wherever permissions alone forbid it.
TEST(PreferencesFile, AnUnsavableChangeSaysWhereAndWhy)
{
    // One read-only file system shared by the cases that need it; its folder tavin-vpn is made
    // first, while creating is still possible.
    QTemporaryDir mounted;
    const QByteArray mountPoint = QFile::encodeName(mounted.path());
    ASSERT_EQ(::mount("tavin-test", mountPoint.constData(), "tmpfs", 0, "size=1m,mode=0700"), 0)
        << std::strerror(errno);
    const QString readOnly = mounted.filePath(QStringLiteral("tavin-vpn"));
    ASSERT_EQ(::mkdir(QFile::encodeName(readOnly).constData(), 0700), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);

    using Cause = SettingsFileUnusable::Cause;
    // Each case makes its settings path in a folder of its own; it gives the path and what the text names.
    using Made = std::pair<QString, QString>;
    const struct {
        const char *name;
        std::function<Made(const QString &dir)> make;
        Cause cause;
        const Tr4 &row;
        // Set for the one case that depends on permissions, which do not stop root.
        bool asNobody = false;
    } cases[] = {
        {"a FIFO",
         [](const QString &dir) {
             // Neither a link nor a folder is involved here, so the place named is the settings
             // path itself.
             const QString path = dir + QStringLiteral("/settings.ini");
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
             return Made{path, path};
         },
         Cause::notRegular, saveSettingsNotAFile},
        {"a link to a file in a missing folder",
         [](const QString &dir) {
             const QString path = dir + QStringLiteral("/settings.ini");
             // The link can be made although its target's folder does not exist. The text must
             // name the target, as that is where the save would have to go.
             const QString target = dir + QStringLiteral("/dotfiles/tavin/settings.ini");
             QFile::link(target, path);
             return Made{path, target};
         },
         Cause::danglingLink, saveSettingsDanglingLink},
        {"a folder under a regular file",
         [](const QString &dir) {
             // "config" is a regular file, so no folder can be made below it; the place named is
             // the folder that would be needed.
             writeBytes(dir + QStringLiteral("/config"), "a file");
             return Made{dir + QStringLiteral("/config/tavin-vpn/settings.ini"),
                         dir + QStringLiteral("/config/tavin-vpn")};
         },
         Cause::missingFolder, saveSettingsMissingFolder},
        {"a missing folder in a read-only one",
         [&](const QString &) {
             // The folder "new" is missing and cannot be created on the read-only mount, so the
             // cause is the missing folder and not the read-only one above it.
             return Made{mounted.filePath(QStringLiteral("new/settings.ini")), mounted.filePath(QStringLiteral("new"))};
         },
         Cause::missingFolder, saveSettingsMissingFolder},
        {"a read-only folder",
         [&](const QString &) {
             return Made{readOnly + QStringLiteral("/settings.ini"), readOnly};
         },
         Cause::readOnlyFolder, saveSettingsReadOnlyFolder},
        {"a link into a read-only folder",
         [&](const QString &dir) {
             const QString path = dir + QStringLiteral("/settings.ini");
             // The link sits in a writable folder, but a save lands where it points. The target is
             // missing here as well, yet its folder exists, so the cause is the read-only folder
             // and not a dangling link.
             QFile::link(readOnly + QStringLiteral("/dotfiles.ini"), path);
             return Made{path, readOnly};
         },
         Cause::readOnlyFolder, saveSettingsReadOnlyFolder},
        {"a folder root owns, saved by another user",
         [](const QString &dir) {
             const QString folder = dir + QStringLiteral("/tavin-vpn");
             ::mkdir(QFile::encodeName(folder).constData(), 0755);
             // With mode 0644 in a 0755 folder, both owned by root, nobody can read the file but
             // can neither change it nor create another beside it.
             writeBytes(folder + QStringLiteral("/settings.ini"), kValidText);
             ::chmod(QFile::encodeName(folder + QStringLiteral("/settings.ini")).constData(), 0644);
             return Made{folder + QStringLiteral("/settings.ini"), folder};
         },
         Cause::noPermission, saveSettingsNoPermission, true},
        {"a full disk",
         [](const QString &dir) {
             // Over the case's folder, so its entries are the disk's.
             if (::mount("tavin-test", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=16k,mode=0755") == 0)
                 EXPECT_EQ(fillDisk(dir), ENOSPC);
             else
                 ADD_FAILURE() << "no tmpfs: " << std::strerror(errno);
             return Made{dir + QStringLiteral("/settings.ini"), dir};
         },
         Cause::diskFull, saveSettingsDiskFull},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Open to every user, so nobody reaches the case's folders; a save must leave the mode as it is.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // Declared after the QTemporaryDir, so it runs first and the folder is unmounted before it
        // is removed. In cases that mounted nothing, umount just returns an error.
        const struct Unmount {
            QString at;
            ~Unmount() { ::umount(QFile::encodeName(at).constData()); }
        } unmount{dir.path()};
        const auto [path, where] = c.make(dir.path());
        // Covers the case's folder, the place the text names and the shared mount, since the last
        // two can lie outside the first.
        const QByteArray before = diskState(dir.path()) + diskState(where) + diskState(mounted.path());

        // Given to nobody, so the child has a temporary folder it can write to and a failure
        // cannot come from a lack of one.
        QTemporaryDir scratch;
        ::chown(QFile::encodeName(scratch.path()).constData(), kNobody, kNobody);
        const Refusal refusal = c.asNobody ? refusalOfSaveAsNobody(path, scratch.path()) : refusalOfSave(path);
        ASSERT_FALSE(refusal.told.isEmpty()) << "saved";
        EXPECT_TRUE(refusal.unusable) << "not a SettingsFileUnusable: " << refusal.message.toStdString();
        EXPECT_EQ(refusal.cause, int(c.cause));
        EXPECT_EQ(refusal.where, where);
        EXPECT_TRUE(refusal.message.startsWith(QStringLiteral("Could not write the settings file ") + path))
            << refusal.message.toStdString();
        EXPECT_EQ((diskState(dir.path()) + diskState(where) + diskState(mounted.path())).toStdString(),
                  before.toStdString());
        // The save may not loosen or tighten the folder's mode to get its way.
        EXPECT_EQ(modeOf(dir.path()), 0755u);

        // Checked before the loop, which uses one index for both lists.
        ASSERT_EQ(refusal.told.size(), qsizetype(std::size(kLanguages)));
        for (qsizetype i = 0; i < refusal.told.size(); ++i) {
            const AppLocalizations &l = lookupAppLocalizations(kLanguages[i]);
            const QString &told = refusal.told[i];
            const QString row = c.row.in(l);
            // The dangling link text names two places, the link and its target; the others name
            // one.
            EXPECT_EQ(told,
                      c.cause == Cause::danglingLink ? row.arg(isolated(path), isolated(where))
                                                     : row.arg(isolated(where)));
            // U+2068 and U+2069 isolate the path's direction, so it keeps its order inside
            // right-to-left Arabic text.
            EXPECT_TRUE(told.contains(QChar(0x2068) + where + QChar(0x2069))) << told.toStdString();
            // The specific text must differ from the general one for a failed save, which would
            // not tell the user what is wrong.
            EXPECT_NE(told, shared_texts::saveSettingsFailed.in(l));
        }
    }
    ::umount(mountPoint.constData());
}

// A save killed half-way leaves its temporary beside the file: the next start
// or save removes it, and nothing else: not a save still being written (it
// holds its file locked), not a file of another name or kind.
TEST(PreferencesFile, TemporariesOfInterruptedSavesGoAtTheNextStartOrSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    writeBytes(path, kValidText);
    // Leftovers hold Arabic while the settings file holds Russian, so a store that read one by
    // mistake would give itself away.
    auto leave = [&](const QString &name) { writeBytes(dir.filePath(name), "[General]\nlocale=ar\n"); };
    // A temporary's name ends in exactly six letters or digits. These have five, seven, a space
    // among six, another file's name or no such ending; the last three fit by name but are a
    // folder, a FIFO and a link.
    const QStringList foreign{
        QStringLiteral("settings.ini.backup"),        QStringLiteral("settings.ini.broken"),
        QStringLiteral("settings.ini.saving-Ab12C"),  QStringLiteral("settings.ini.saving-Ab12Cd7"),
        QStringLiteral("settings.ini.saving-Ab 2Cd"), QStringLiteral("other.ini.saving-Ab12Cd"),
        QStringLiteral("settings.ini.saving-Dir001"), QStringLiteral("settings.ini.saving-Fifo01"),
        QStringLiteral("settings.ini.saving-Link01"),
    };
    for (const QString &name : foreign.mid(0, 6))
        leave(name);
    ::mkdir(QFile::encodeName(dir.filePath(foreign[6])).constData(), 0700);
    ::mkfifo(QFile::encodeName(dir.filePath(foreign[7])).constData(), 0600);
    QFile::link(path, dir.filePath(foreign[8]));
    // A save in progress in another process: its temporary locked.
    const QString inProgress = QStringLiteral("settings.ini.saving-Held01");
    leave(inProgress);
    // A flock belongs to the open file and not to the process, so this handle blocks the store's
    // own attempt just as another process would.
    const int held = ::open(QFile::encodeName(dir.filePath(inProgress)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0) << std::strerror(errno);
    // These two fit by name and kind and are not locked, so they are the ones that must go at the
    // start.
    leave(QStringLiteral("settings.ini.saving-x0Y9zQ"));
    leave(QStringLiteral("settings.ini.saving-AAAAAA"));

    auto names = [&] {
        // QDir::System is needed for the FIFO to be listed.
        QStringList list = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        list.removeOne(QStringLiteral("settings.ini"));
        return list;
    };
    QStringList kept = foreign + QStringList{inProgress};
    // QDir lists entries by name, so the expected names are sorted to match.
    kept.sort();

    PreferencesStore store(path);
    EXPECT_EQ(store.text(QStringLiteral("locale")), QStringLiteral("ru")) << "a temporary is never read";
    EXPECT_EQ(names(), kept) << "at the start";

    // Appears after the store has started, so only the save below can remove it.
    leave(QStringLiteral("settings.ini.saving-Later1"));
    ::close(held);
    store.setText(QStringLiteral("locale"), QStringLiteral("zh"));
    // The lock was released by closing the handle, so the save clears that temporary along with
    // the later one, and only the foreign entries remain.
    QStringList afterSave = foreign;
    afterSave.sort();
    EXPECT_EQ(names(), afterSave) << "at a save, the one no longer held too";
    EXPECT_EQ(PreferencesStore(path).text(QStringLiteral("locale")), QStringLiteral("zh"));
}
