// The settings file as another program may leave it. Runs in a mount namespace
// of its own, where a read-only tmpfs makes a directory unwritable even for root.
#include "settings/preferences_store.h"

#include "core/app_exception.h"
#include "settings/settings_save_failure.h"
#include "settings/shared_texts.h"
#include "common/hostile_files.h"
#include "common/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

using namespace tavin;
using namespace tavin::test;

namespace {

const QByteArray kValidText = "[General]\nkill_switch=true\nlocale=ru\nauth_identity=user@example.com\n";

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The failure's message, or none.
template <typename F>
std::optional<QString> failureOf(F &&call)
{
    try {
        call();
    } catch (const AppException &error) {
        return error.message();
    }
    return std::nullopt;
}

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
        const QByteArray before = diskState(dir.path());
        PreferencesStore store(path);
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
            EXPECT_EQ(damage->keptOnWrite, c.kind == HostileFile::tooLarge);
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
    EXPECT_TRUE(PreferencesStore(path).damage());
    EXPECT_EQ(bytesOf(path), damaged);

    LogCapture log;
    EXPECT_EQ(failureOf([&] { store.setBoolean(QStringLiteral("kill_switch"), true); }), std::nullopt);
    EXPECT_EQ(bytesOf(path + QStringLiteral(".broken")), damaged);
    EXPECT_EQ(PreferencesStore(path).boolean(QStringLiteral("kill_switch")), true);
    EXPECT_EQ(PreferencesStore(path).text(QStringLiteral("locale")), std::nullopt);
    EXPECT_EQ(
        log.linesStartingWith(QStringLiteral("⚠️ The settings file ")),
        QStringList(QStringLiteral("⚠️ The settings file %1 could not be read (malformed): kept as %1.broken, "
                                   "saved to a fresh file")
                        .arg(path)));
    // Moved aside once: the fresh file takes the next writes.
    store.setText(QStringLiteral("locale"), QStringLiteral("ru"));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("⚠️ The settings file ")).size(), 1);
    EXPECT_EQ(PreferencesStore(path).text(QStringLiteral("locale")), QStringLiteral("ru"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Damaged again, and then too large: an existing kept file is never replaced.
    const QByteArray second = randomBytes(8, 4096);
    writeBytes(path, second);
    store.setText(QStringLiteral("locale"), QStringLiteral("zh"));
    QByteArray large(PreferencesStore::kMaxBytes + 1, 'x');
    writeBytes(path, large);
    EXPECT_FALSE(store.contains(QStringLiteral("locale")));
    EXPECT_EQ(store.damage()->keptAs, path + QStringLiteral(".broken.2"));
    store.setText(QStringLiteral("locale"), QStringLiteral("ar"));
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
    EXPECT_EQ(QFile::symLinkTarget(path), target);
    EXPECT_EQ(PreferencesStore(target).text(QStringLiteral("locale")), QStringLiteral("zh"));
    EXPECT_EQ(PreferencesStore(target).boolean(QStringLiteral("kill_switch")), true);
}

TEST(PreferencesFile, AWriteThatFailsIsReportedAndChangesNothing)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    ASSERT_EQ(::mount("tavin-test", mountPoint.constData(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QString damagedPath = dir.filePath(QStringLiteral("damaged.ini"));
    writeBytes(path, kValidText);
    writeBytes(damagedPath, randomBytes(9, 4096));
    ASSERT_EQ(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    const QByteArray before = diskState(dir.path());

    PreferencesStore store(path);
    const auto failure = failureOf([&] { store.setText(QStringLiteral("locale"), QStringLiteral("zh")); });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Could not write the settings file ") + path))
        << failure->toStdString();
    EXPECT_EQ(store.text(QStringLiteral("locale")), QStringLiteral("ru"));
    // Nor is an unreadable file moved aside when the fresh one cannot be written.
    PreferencesStore damaged(damagedPath);
    EXPECT_TRUE(failureOf([&] { damaged.setBoolean(QStringLiteral("kill_switch"), true); }));
    EXPECT_EQ(diskState(dir.path()), before);
    ::umount(mountPoint.constData());
}

// A change that trying again cannot save says where and why in each language,
// the place isolated (texts.h), and changes nothing on disk. The read-only
// cases are a read-only mount: root, who runs the suite, writes wherever
// permissions alone forbid it.
TEST(PreferencesFile, AnUnsavableChangeSaysWhereAndWhy)
{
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
    } cases[] = {
        {"a FIFO",
         [](const QString &dir) {
             const QString path = dir + QStringLiteral("/settings.ini");
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
             return Made{path, path};
         },
         Cause::notRegular, saveSettingsNotAFile},
        {"a link to a file in a missing folder",
         [](const QString &dir) {
             const QString path = dir + QStringLiteral("/settings.ini");
             const QString target = dir + QStringLiteral("/dotfiles/tavin/settings.ini");
             QFile::link(target, path);
             return Made{path, target};
         },
         Cause::danglingLink, saveSettingsDanglingLink},
        {"a folder under a regular file",
         [](const QString &dir) {
             writeBytes(dir + QStringLiteral("/config"), "a file");
             return Made{dir + QStringLiteral("/config/tavin-vpn/settings.ini"),
                         dir + QStringLiteral("/config/tavin-vpn")};
         },
         Cause::missingFolder, saveSettingsMissingFolder},
        {"a missing folder in a read-only one",
         [&](const QString &) {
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
             QFile::link(readOnly + QStringLiteral("/dotfiles.ini"), path);
             return Made{path, readOnly};
         },
         Cause::readOnlyFolder, saveSettingsReadOnlyFolder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const auto [path, where] = c.make(dir.path());
        const QByteArray before = diskState(dir.path()) + diskState(mounted.path());

        std::exception_ptr failure;
        try {
            PreferencesStore(path).setText(QStringLiteral("locale"), QStringLiteral("zh"));
        } catch (...) {
            failure = std::current_exception();
        }
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const SettingsFileUnusable &unusable) {
            EXPECT_EQ(unusable.cause(), c.cause);
            EXPECT_EQ(unusable.where(), where);
            EXPECT_TRUE(unusable.message().startsWith(QStringLiteral("Could not write the settings file ") + path))
                << unusable.message().toStdString();
        } catch (...) {
            ADD_FAILURE() << "not a SettingsFileUnusable";
        }
        EXPECT_EQ(diskState(dir.path()) + diskState(mounted.path()), before);

        for (const AppLanguage language : {AppLanguage::en, AppLanguage::ru, AppLanguage::zh, AppLanguage::ar}) {
            const AppLocalizations &l = lookupAppLocalizations(language);
            const QString told = settingsSaveFailedText(failure, l);
            const QString row = c.row.in(l);
            EXPECT_EQ(told,
                      c.cause == Cause::danglingLink ? row.arg(isolated(path), isolated(where))
                                                     : row.arg(isolated(where)));
            EXPECT_TRUE(told.contains(QChar(0x2068) + where + QChar(0x2069))) << told.toStdString();
            EXPECT_NE(told, shared_texts::saveSettingsFailed.in(l));
        }
    }
    ::umount(mountPoint.constData());
}
