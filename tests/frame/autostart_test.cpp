// Start at login against the real file system, read back by GLib the way a
// desktop session reads the entry. Runs in its own mount namespace, where a
// read-only bind mount makes a directory unwritable even for root.
// GLib first: Qt's `signals` keyword would clash with its headers.
#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include "frame/autostart_service.h"
#include "common/hostile_files.h"
#include "common/run_sync.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavin {
namespace {

using test::runSync;

// What a desktop session runs for the entry: the key file's Exec value (string
// escapes undone), %% read as %, split the way GLib splits a command line.
QStringList launchedArgv(const QString &entryFile)
{
    // A file that does not load, a missing Exec value and a command that cannot be split all give
    // an empty list, so a caller's comparison fails with a readable message.
    GKeyFile *file = g_key_file_new();
    QStringList out;
    if (g_key_file_load_from_file(file, QFile::encodeName(entryFile).constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar *exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        QString command = QString::fromUtf8(exec);
        g_free(exec);
        // For a program in /opt/100%/ the entry holds /opt/100%%/, and this step gives back the
        // single %.
        command.replace(QLatin1String("%%"), QLatin1String("%"));
        gchar **argv = nullptr;
        gint argc = 0;
        // argv is allocated only on success, so it is freed inside this branch.
        if (g_shell_parse_argv(command.toUtf8().constData(), &argc, &argv, nullptr)) {
            for (int i = 0; i < argc; ++i)
                out << QString::fromUtf8(argv[i]);
            g_strfreev(argv);
        }
    }
    g_key_file_free(file);
    return out;
}

// GLib's own loader accepts the entry (it checks TryExec and Exec's program).
bool glibAcceptsEntry(const QString &entryFile)
{
    // The result is null when the entry does not load or its program is not found, so callers need
    // a real executable file at the path.
    GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(QFile::encodeName(entryFile).constData());
    if (info)
        g_object_unref(info);
    return info != nullptr;
}

// A file that cannot be opened reads as empty, which never equals the text of a written entry.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AutostartEntry, PlainPathKeepsTheNineLinesByteForByte)
{
    QTemporaryDir config;
    AutostartDesktopEntry entry("/opt/tavin/tavin-app", config.path());
    runSync(entry.enable());
    // Compared as bytes, so the order of the lines, the line ends and the missing quotes round a
    // plain path are all fixed here.
    EXPECT_EQ(fileBytes(config.path() + "/autostart/tavin-vpn.desktop"),
              QByteArray("[Desktop Entry]\nType=Application\nName=Tavin VPN\nComment=Tavin VPN startup\n"
                         "Exec=/opt/tavin/tavin-app\nTryExec=/opt/tavin/tavin-app\nStartupNotify=false\n"
                         "Terminal=false\nX-GNOME-Autostart-enabled=true\n"));
}

// Exec takes two layers. Quoting puts a backslash before a double quote, backtick, dollar or
// backslash, then the key file escape doubles every backslash: $ becomes \$ and then \\$, and one
// backslash becomes two and then four. TryExec is a path and no command line, so it takes only the
// second layer, and its % stays single.
TEST(AutostartEntry, QuotingAndEscapesMatchTheFreedesktopDesktopEntryFormat)
{
    // The expected texts are C++ literals, which halves the backslashes once more: four in this
    // source are two in the entry.
    struct Case {
        const char *path;
        const char *exec;
        const char *tryExec;
    };
    const Case cases[] = {
        {"/opt/my app/tavin", "\"/opt/my app/tavin\"", "/opt/my app/tavin"},
        {"/opt/$HOME/tavin", "\"/opt/\\\\$HOME/tavin\"", "/opt/$HOME/tavin"},
        {"/opt/`id`/tavin", "\"/opt/\\\\`id\\\\`/tavin\"", "/opt/`id`/tavin"},
        {"/opt/it's/tavin", "\"/opt/it's/tavin\"", "/opt/it's/tavin"},
        {"/opt/back\\slash/tavin", "\"/opt/back\\\\\\\\slash/tavin\"", "/opt/back\\\\slash/tavin"},
        {"/opt/100%/tavin", "/opt/100%%/tavin", "/opt/100%/tavin"},
        {"/opt/~user/tavin", "\"/opt/~user/tavin\"", "/opt/~user/tavin"},
        {"/opt/a;b/tavin", "\"/opt/a;b/tavin\"", "/opt/a;b/tavin"},
        {"/opt/q\"uote/tavin", "\"/opt/q\\\\\"uote/tavin\"", "/opt/q\"uote/tavin"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(quoteDesktopExecArg(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
        EXPECT_EQ(escapeDesktopTryExec(QString::fromUtf8(c.path)), QString::fromUtf8(c.tryExec)) << c.path;
    }
    // Without the quotes an empty argument would vanish from the command line.
    EXPECT_EQ(quoteDesktopExecArg(QString()), "\"\"");
    // A raw line break would end the value and turn the rest into a line of its own, so control
    // characters are written as two-character escapes.
    EXPECT_EQ(escapeDesktopTryExec("/a\tb\nc\rd"), "/a\\tb\\nc\\rd");
    // A leading blank would be stripped by the reader: written as \s; later ones stay.
    EXPECT_EQ(escapeDesktopTryExec(" x y"), "\\sx y");
    // The opening quote comes first here, so the blank does not lead the value and needs no \s.
    EXPECT_EQ(quoteDesktopExecArg(" x"), "\" x\"");
    // GLib's key file reads the escaped values back unchanged.
    for (const QString &value : {QStringLiteral(" x y"), QStringLiteral("  two"), QStringLiteral("\tt")}) {
        // "  two" is written as "\s two": only the first blank is escaped, and the second is then
        // no longer at the start.
        const QByteArray text = "[Desktop Entry]\nTryExec=" + escapeDesktopTryExec(value).toUtf8() + "\n";
        GKeyFile *file = g_key_file_new();
        ASSERT_TRUE(g_key_file_load_from_data(file, text.constData(), text.size(), G_KEY_FILE_NONE, nullptr));
        gchar *read = g_key_file_get_string(file, "Desktop Entry", "TryExec", nullptr);
        EXPECT_EQ(QString::fromUtf8(read), value) << text.toStdString();
        g_free(read);
        g_key_file_free(file);
    }
}

TEST(AutostartEntry, GlibTurnsEveryWrittenEntryBackIntoThePath)
{
    QTemporaryDir root;
    // The last name mixes the special characters, so a layer applied twice or in the wrong order
    // shows even when each character works alone.
    const QStringList names{
        "my app", "cost$HOME", "tick`id`", "it's", "back\\slash", "100%", "~user", "a;b", "all $`'\\%~; \"of them\""};
    for (const QString &name : names) {
        const QString dir = root.path() + "/bin/" + name;
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString exe = dir + "/tavin-app";
        // GLib looks for the program when it loads an entry, so a real file with the execute bit
        // is needed.
        QFile file(exe);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // All names share one config directory, so each enable() also has to replace the entry
        // written for the name before it.
        AutostartDesktopEntry entry(exe, root.path() + "/config");
        runSync(entry.enable());
        // One element is expected: a blank left unquoted would split the path into several
        // arguments.
        EXPECT_EQ(launchedArgv(entry.entryFile()), QStringList{exe}) << name.toStdString() << "\n"
                                                                     << fileBytes(entry.entryFile()).toStdString();
        // GLib looks Exec's program up before expanding %%, so it refuses any path with a %.
        if (!name.contains('%')) {
            EXPECT_TRUE(glibAcceptsEntry(entry.entryFile())) << name.toStdString();
        }
        EXPECT_TRUE(runSync(entry.isEnabled())) << name.toStdString();
    }
}

TEST(AutostartEntry, EnabledOnlyForAnExactExecLineOfThisExecutable)
{
    // The text is handed to textEnables directly, so the config directory plays no part here.
    AutostartDesktopEntry entry("/p", "/unused");
    struct Case {
        const char *text;
        bool enabled;
    };
    // The program has to be the first whole word of Exec. Arguments may follow, but /p-old only
    // shares the beginning and "/usr/bin/other /p" only passes the path on. Hidden=true or
    // X-GNOME-Autostart-enabled=false turns an entry off even when Exec matches, and CRLF line
    // ends are accepted.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=/p\n", true},
        {"[Desktop Entry]\r\nExec=/p\r\nName=x\r\n", true},
        {"[Desktop Entry]\nExec=/p --minimized\n", true},
        {"[Desktop Entry]\nTryExec=/p\n", false},
        {"[Desktop Entry]\nExec=/p-old\n", false},
        {"[Desktop Entry]\nExec=/usr/bin/other /p\n", false},
        {"[Desktop Entry]\nExec=/p\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/p\nX-GNOME-Autostart-enabled=false\n", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(entry.textEnables(QString::fromUtf8(c.text)), c.enabled) << c.text;
}

TEST(AutostartEntry, ConfigDirectoryFollowsXdgConfigHomeThenHome)
{
    // The environment belongs to the whole process, so the values are kept for the tests that
    // follow. Only EXPECT is used below, as an ASSERT would leave before they are written back.
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME"), savedHome = qgetenv("HOME");
    qputenv("HOME", "/home/tester");
    qputenv("XDG_CONFIG_HOME", "/xdg/config");
    EXPECT_EQ(AutostartDesktopEntry("/p").entryFile(), "/xdg/config/autostart/tavin-vpn.desktop");
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(AutostartDesktopEntry("/p").entryFile(), "/home/tester/.config/autostart/tavin-vpn.desktop");
    // A relative value counts as unset.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(AutostartDesktopEntry("/p").entryFile(), "/home/tester/.config/autostart/tavin-vpn.desktop");
    // With neither variable usable the home directory depends on the machine, so only the ending
    // and an absolute path are checked.
    qunsetenv("HOME");
    EXPECT_TRUE(AutostartDesktopEntry("/p").entryFile().endsWith("/.config/autostart/tavin-vpn.desktop"));
    EXPECT_TRUE(AutostartDesktopEntry("/p").entryFile().startsWith("/"));
    qputenv("XDG_CONFIG_HOME", savedXdg);
    qputenv("HOME", savedHome);
}

TEST(AutostartService, EnableCreatesTheDirectoryAndDisableWithoutEntrySucceeds)
{
    QTemporaryDir root;
    AutostartService service(AutostartDesktopEntry("/opt/tavin/tavin-app", root.path() + "/fresh/config"));
    // Nothing exists under fresh/ yet: turning off an entry that is not there counts as done.
    AutostartResult off = runSync(service.setEnabled(false));
    EXPECT_TRUE(off.success);
    EXPECT_FALSE(off.enabled);
    AutostartResult on = runSync(service.setEnabled(true));
    EXPECT_TRUE(on.success);
    EXPECT_TRUE(on.enabled);
    EXPECT_TRUE(on.error.isEmpty());
    // Another executable's entry counts as off; enabling rewrites it.
    AutostartService other(AutostartDesktopEntry("/opt/other/tavin-app", root.path() + "/fresh/config"));
    EXPECT_FALSE(runSync(other.readState()).enabled);
}

// True only for a normal exit with code 0 within 10 s; a program that cannot be started gives
// false as well.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(AutostartService, AnUnwritableDirectoryReportsWhatCanStillBeRead)
{
    QTemporaryDir root;
    const QString config = root.path() + "/config";
    // Made before the mount turns read-only, so what fails below is the writing of the entry and
    // not the creation of its directory.
    ASSERT_TRUE(QDir().mkpath(config + "/autostart"));
    // Only an existing mount can be remounted, so the directory is first bound onto itself and
    // that mount is then made read-only. Where mounting is not allowed the test is skipped.
    if (!run("mount", {"--bind", config, config}) || !run("mount", {"-o", "remount,bind,ro", config}))
        GTEST_SKIP() << "needs its own mount namespace (unshare -m)";
    AutostartService service(AutostartDesktopEntry("/opt/tavin/tavin-app", config));
    const AutostartResult on = runSync(service.setEnabled(true));
    EXPECT_FALSE(on.success);
    EXPECT_FALSE(on.enabled);
    EXPECT_FALSE(on.error.isEmpty());
    EXPECT_NE(on.error, "verification_failed");
    // Makes the directory writable again, so the entry can be created for the second half.
    run("umount", {config});

    // An entry that exists but cannot be removed stays enabled.
    ASSERT_TRUE(runSync(service.setEnabled(true)).success);
    // An ASSERT and no skip: the same mounts worked a moment ago.
    ASSERT_TRUE(run("mount", {"--bind", config, config}) && run("mount", {"-o", "remount,bind,ro", config}));
    const AutostartResult off = runSync(service.setEnabled(false));
    EXPECT_FALSE(off.success);
    // enabled tells what is on the disk, not what was asked for: the entry is still there.
    EXPECT_TRUE(off.enabled);
    // The mount has to go before root does, since QTemporaryDir could not delete files on a
    // read-only mount.
    run("umount", {config});
}

TEST(AutostartService, HostileEntriesAreRefusedOrReadWithinBoundsAndLeftAsTheyAre)
{
    // Only supplies the text of a normal entry, from which the hostile files are built.
    AutostartDesktopEntry probe("/opt/tavin/tavin-app", "/unused");
    for (const test::HostileFile &c : test::hostileFiles(probe.entryText())) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        AutostartService service(AutostartDesktopEntry("/opt/tavin/tavin-app", root.path()));
        const QString autostartDir = root.path() + "/autostart";
        ASSERT_TRUE(QDir().mkpath(autostartDir));
        const QString path = service.entry().entryFile();
        c.make(path);
        // Taken after the hostile file is in place and compared after the read, so a read that
        // changes, replaces or removes anything fails.
        const QByteArray before = test::diskState(autostartDir);
        AutostartResult state;
        // The read runs while the event loop ticks. A blocking open, as on a FIFO without a
        // writer, would show as a long gap, and loading a huge file whole would show as memory
        // growth; the limits are 100 ms and 50 * 1024 KiB, which is 50 MiB.
        const test::TickReport report =
            test::runWhileTicking([&] { state = runSync(service.readState()); }, {path, path + ".fifo"});
        EXPECT_EQ(test::diskState(autostartDir), before);
        EXPECT_LT(report.longestGapMs, 100);
        EXPECT_LT(report.peakGrowthKiB, 50 * 1024);
        // Holds in every case: a hostile entry counts as off whether it was refused or read.
        EXPECT_FALSE(state.enabled);
        // A refused file is a failed read with a reason that names the path; the other files are
        // read normally and are just not enabled.
        if (c.refused()) {
            EXPECT_FALSE(state.success);
            const QString reason =
                c.kind == test::HostileFile::notRegular ? "not a regular file" : "larger than 64 KiB";
            EXPECT_EQ(state.error, QString("Exception: Could not read the autostart entry %1 (%2)").arg(path, reason));
        } else {
            EXPECT_TRUE(state.success) << state.error.toStdString();
        }
    }
}

} // namespace
} // namespace tavin
