// Helper permission and installation, run as root with stand-in pkexec and
// id first on PATH and the real install, setcap and getcap.

#include "connection/fake_helper_environment.h"
#include "common/run_sync.h"

#include "connection/helper_bridge/linux_helper_permission.h"
#include "connection/helper_bridge/process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

const QString kInstalled = QStringLiteral("Права для Linux VPN helper успешно настроены.");
const QString kAlready = QStringLiteral("Права для Linux VPN helper уже настроены.");

// Runs a real tool to completion and returns what it printed. The trimming removes the final line
// end, which would otherwise break the comparisons with plain strings. The exit code is not looked
// at.
QString run(const QString &program, const QStringList &arguments)
{
    return runSync(ProcessRunner::run(program, arguments)).standardOutput.trimmed();
}

// Holds the environment and the steps shared by the permission tests. The paths are computed on
// each call, so they follow the environment as the test has set it.
class HelperPermissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root";
        // An ordinary user id makes the permission necessary. A test that wants root sets 0
        // instead.
        environment.env.set("TAVIN_FAKE_UID", "1000");
        environment.env.set("TAVIN_FAKE_PKEXEC_LOG", promptLog().toUtf8());
        // Clears a mode that may be set in the shell running the tests, so that pkexec installs
        // normally unless a test asks for a failure.
        environment.env.unset("TAVIN_FAKE_PKEXEC_MODE");
    }
    QString promptLog() const { return environment.root.path() + QStringLiteral("/prompts.log"); }
    // Counts the line ends in the prompt log. The file does not exist before the first prompt, so
    // failing to open it means zero prompts and not an error.
    int prompts() const
    {
        QFile file(promptLog());
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    // Each call gives an object without a remembered grant, which lets a test tell a cached answer
    // from one found on disk.
    LinuxHelperPermission permission() const { return LinuxHelperPermission(environment.locations(), 10ms); }
    QString installedPath() const { return environment.locations().installedHelperPath(); }

    FakeHelperEnvironment environment;
};

} // namespace

// For root the answer is positive with an empty text, and although prompting is allowed, neither a
// prompt nor an installed copy results.
TEST_F(HelperPermissionTest, RootNeedsNothing)
{
    environment.env.set("TAVIN_FAKE_UID", "0");
    auto p = permission();
    EXPECT_EQ(runSync(p.ensureHelperPermission(true)), (HelperPermissionResult{true, {}}));
    EXPECT_TRUE(p.granted());
    EXPECT_EQ(prompts(), 0);
    EXPECT_FALSE(QFileInfo::exists(installedPath()));
}

// With false as argument, a missing permission is only reported. The text asks for confirmation,
// and disk and prompt log stay untouched.
TEST_F(HelperPermissionTest, WithoutPromptingNothingIsInstalled)
{
    auto p = permission();
    EXPECT_EQ(runSync(p.ensureHelperPermission(false)),
              (HelperPermissionResult{false,
                                      QStringLiteral("Нужно подтвердить системное разрешение для Linux VPN helper.")}));
    EXPECT_FALSE(p.granted());
    EXPECT_EQ(prompts(), 0);
    EXPECT_FALSE(QFileInfo::exists(installedPath()));
}

// Covers the life of a grant in one go: two overlapping checks, the installed file, the repeated
// checks, and a packaged helper that changes afterwards.
TEST_F(HelperPermissionTest, ConcurrentPromptingChecksShareOneInstallation)
{
    // The delay keeps the first prompt open, so the second check arrives while the installation is
    // still in progress.
    environment.env.set("TAVIN_FAKE_PKEXEC_DELAY", "0.3");
    auto p = permission();
    auto first = p.ensureHelperPermission(true);
    auto second = p.ensureHelperPermission(true);
    EXPECT_EQ(runSync(std::move(first)), (HelperPermissionResult{true, kInstalled}));
    EXPECT_EQ(runSync(std::move(second)), (HelperPermissionResult{true, kInstalled}));
    // Both callers got the text for a new installation, yet only one prompt was logged, so the
    // second waited for the first one's result.
    EXPECT_EQ(prompts(), 1);

    // The installed copy: root's, the user's group, 0750, holding the capability.
    struct stat info {};
    ASSERT_EQ(::stat(installedPath().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    // With mode 0750 the members of this group may run the copy and others may not, so the user's
    // own group has to be set on it.
    EXPECT_EQ(info.st_gid, ::getgid());
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    EXPECT_EQ(run(QStringLiteral("getcap"), {installedPath()}), installedPath() + QStringLiteral(" cap_net_admin=ep"));
    EXPECT_EQ(environment.locations().resolveHelperPath(), installedPath());

    // Cached and re-verified; a fresh check finds the capability in place.
    EXPECT_EQ(runSync(p.ensureHelperPermission(true)), (HelperPermissionResult{true, {}}));
    // The new object has no remembered grant and finds the capability on the installed file, hence
    // the "already set" text. The old object answers with an empty text instead.
    auto fresh = permission();
    EXPECT_EQ(runSync(fresh.ensureHelperPermission(false)), (HelperPermissionResult{true, kAlready}));
    EXPECT_EQ(prompts(), 1);

    // A newer packaged helper makes the copy stale: the next prompting check installs again.
    QFile packaged(environment.locations().bundledHelperPath());
    // Appending makes the packaged file longer than the installed copy, so the two are no longer
    // identical.
    ASSERT_TRUE(packaged.open(QIODevice::Append));
    packaged.write("newer");
    packaged.close();
    // This object was granted before, but the remembered answer is checked against the files
    // again. Without prompting it can only report the loss; the next call installs and brings the
    // count to 2.
    EXPECT_EQ(runSync(p.ensureHelperPermission(false)).ok, false);
    EXPECT_EQ(runSync(p.ensureHelperPermission(true)), (HelperPermissionResult{true, kInstalled}));
    EXPECT_EQ(prompts(), 2);
}

TEST_F(HelperPermissionTest, FailedPromptsGiveTheirTexts)
{
    struct Case {
        const char *mode;
        QString message;
    };
    // In the first case the error text of pkexec follows the colon, and in the second there is
    // none, so a general wording is used. In the third the command succeeds without effect, which
    // shows that the capability is checked afterwards and the exit status alone does not decide.
    const std::vector<Case> cases = {
        {"dismiss",
         QStringLiteral("Не удалось выдать CAP_NET_ADMIN: Error executing command as another user: Request dismissed")},
        {"fail-silent", QStringLiteral("Не удалось выдать CAP_NET_ADMIN (pkexec завершился с ошибкой).")},
        {"noop", QStringLiteral("Команда выполнена, но права helper не применились. Проверьте файл VPN helper.")},
    };
    for (const Case &c : cases) {
        environment.env.set("TAVIN_FAKE_PKEXEC_MODE", c.mode);
        auto p = permission();
        EXPECT_EQ(runSync(p.ensureHelperPermission(true)), (HelperPermissionResult{false, c.message})) << c.mode;
        EXPECT_FALSE(p.granted());
    }
}

// This one failure gets a long explanation, which names the helper, both file systems and the
// commands for doing it by hand.
TEST_F(HelperPermissionTest, OperationNotPermittedExplainsTheFileSystems)
{
    environment.env.set("TAVIN_FAKE_PKEXEC_MODE", "not-permitted");
    const QString installed = installedPath();
    // The type is read from the home directory, which exists in any case, while the installed copy
    // below it may not. The options -f and %T make stat print the file system type as a word.
    const QString helperFs =
        run(QStringLiteral("stat"),
            {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("%T"), environment.homeDirectory});
    const QString appFs =
        run(QStringLiteral("stat"),
            {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("%T"), environment.executableDirectory});
    auto p = permission();
    const HelperPermissionResult answer = runSync(p.ensureHelperPermission(true));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.message,
              QStringLiteral("setcap вернул Operation not permitted.\nБинарник helper: ") + installed
                  + QStringLiteral("\nФайловая система helper: ") + helperFs
                  + QStringLiteral("\nФайловая система app: ") + appFs
                  + QStringLiteral(
                      "\nТекущие capability: none\n\nОбычно это означает, что файл расположен на ФС без "
                      "поддержки capabilities (например, squashfs/noexec) или недоступен для изменения.\n"
                      "Перенесите бинарник на локальную ext4/xfs ФС и выполните:\n  sudo setcap cap_net_admin+ep \"")
                  + installed + QStringLiteral("\"\n  getcap \"") + installed + QStringLiteral("\""));
}

TEST_F(HelperPermissionTest, MissingPkexecStopsBeforeAnythingIsCreated)
{
    // Only the stand-in id, no pkexec anywhere on PATH.
    const QString tools = environment.root.path() + QStringLiteral("/only-id");
    QDir().mkpath(tools);
    ASSERT_TRUE(QFile::link(QStringLiteral(TAVIN_TEST_TOOLS_DIR "/id"), tools + QStringLiteral("/id")));
    environment.env.set("PATH", (tools + QStringLiteral(":/usr/bin:/bin:/usr/sbin:/sbin")).toUtf8());
    auto p = permission();
    EXPECT_EQ(
        runSync(p.ensureHelperPermission(true)),
        (HelperPermissionResult{false, QStringLiteral("Не найден pkexec. Установите polkit и повторите попытку.")}));
    // Not even the parent directory may exist, which shows that pkexec is looked for before
    // anything is prepared.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(installedPath()).absolutePath()));
}

// The error about the missing file does not reach the caller as an exception. It comes back as a
// negative result, with its text placed behind a general introduction.
TEST_F(HelperPermissionTest, MissingPackagedHelperIsReportedThroughTheGuard)
{
    const QString packaged = environment.locations().bundledHelperPath();
    QFile::remove(packaged);
    auto p = permission();
    EXPECT_EQ(runSync(p.ensureHelperPermission(true)),
              (HelperPermissionResult{
                  false,
                  QStringLiteral("Не удалось настроить права Linux VPN helper: Bad state: Не найден Linux VPN helper: ")
                      + packaged + QStringLiteral(". Пересоберите приложение.")}));
}

TEST(TrustedToolPathTest, OnlyRootOwnedSystemFilesAreTrusted)
{
    QTemporaryDir dir;
    // When the tests run as root this file belongs to root too, so its location has to be reason
    // enough to refuse it.
    const QString own = dir.path() + QStringLiteral("/setcap");
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString fallback = QStringLiteral("/usr/sbin/setcap");
    // The trailing line end, as found in the output of a command, is removed. The accepted path
    // wins over the fallback, which shows that the fallback is not simply returned each time.
    EXPECT_EQ(LinuxHelperPermission::trustedToolPath(QStringLiteral("/usr/bin/install\n"), fallback),
              QStringLiteral("/usr/bin/install"));
    // Tries a null string, a file in a temporary directory, a bare name, a path with "..", a
    // missing file and a path under /usr/local. Each one has to give the fallback.
    for (const QString &untrusted : {QString(), own, QStringLiteral("setcap"), QStringLiteral("/usr/bin/../tmp/setcap"),
                                     QStringLiteral("/usr/bin/no-such-tool"), QStringLiteral("/usr/local/bin/setcap")})
        EXPECT_EQ(LinuxHelperPermission::trustedToolPath(untrusted, fallback), fallback) << untrusted.toStdString();
}
