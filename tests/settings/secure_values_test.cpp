/*
 * Exercises the secure value readers and writers against a keyring and the plain preferences,
 * checking that secrets end up in the first and leave the second. The fixture empties the keys it
 * uses in both stores, because both are process-wide and outlast a test. Tests then seed a plain
 * copy, call the functions under test and look at the outcome by other routes: the storage object
 * itself, secret-tool, the text of the preferences file, or a child process. The last test runs
 * that child on a message bus without a Secret Service, where failure is the expected result.
 */
#include "settings/preferences_store.h"
#include "settings/secure_storage.h"
#include "settings/secure_values.h"

#include "frame/frame_test_support.h"
#include "common/run_sync.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

using namespace tavin;
using tavin::test::runSync;

namespace {

const QString tokenKeys[] = {"grpc_access_token", "grpc_refresh_token", "grpc_user_id"};

class SecureValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVIN_REQUIRE_HARNESS();
        // Comes before the loop below, which deletes through secureStorage(): the storage has to
        // be chosen before anything is removed from it.
        test::useTestKeychain();
        for (const char *key : {"grpc_access_token", "grpc_refresh_token", "grpc_user_id",
                                "client_version_rollout_hash", "account_device_client_id"}) {
            // Both copies must go. A leftover in the keyring would win over a seeded plain value,
            // and a leftover plain value would be migrated where a test expects none.
            runSync(secureStorage().remove(key));
            PreferencesStore::instance().remove(key);
        }
    }
    static PreferencesStore &prefs() { return PreferencesStore::instance(); }
    // Asks the storage directly instead of going through readSecureValue, so a check neither
    // migrates nor drops a plain copy as a side effect.
    static std::optional<QString> inKeyring(const QString &key) { return runSync(secureStorage().read(key)); }
};

struct ProbeResult {
    int exitCode;
    QString out;
    QString err;
};

// Runs the settings probe to its end and collects its exit code and trimmed output. A non-empty
// prefix becomes the program and the probe's path one of its arguments, which is how the probe is
// wrapped in dbus-run-session; without a prefix the probe itself is started.
ProbeResult runProbe(const QStringList &args, const QStringList &prefix = {})
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The probe installs its own keychain storage when this variable is set, so both processes
    // work on the same service name. The rest of the environment is passed on unchanged.
    env.insert("TAVIN_TEST_KEYCHAIN_SERVICE", test::testKeychainService());
    probe.setProcessEnvironment(env);
    QStringList command = prefix;
    command << QStringLiteral(TAVIN_SETTINGS_PROBE) << args;
    // The argument list is taken by reference, so the call sees it without its first element,
    // whichever argument is evaluated first.
    probe.start(command.takeFirst(), command);
    // EXPECT rather than ASSERT, since an ASSERT can only return from a void function.
    EXPECT_TRUE(probe.waitForFinished(60000));
    return {probe.exitCode(), QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(probe.readAllStandardError()).trimmed()};
}

} // namespace

TEST_F(SecureValuesTest, WritesTrimmedValuesIntoTheSecretServiceAndDropsPlainCopies)
{
    prefs().setText("grpc_access_token", "old-plain-copy");
    runSync(writeSecureValue("grpc_access_token", QStringLiteral("  token-1  ")));
    EXPECT_EQ(inKeyring("grpc_access_token"), "token-1");
    EXPECT_FALSE(prefs().contains("grpc_access_token"));

    // The value sits in the Secret Service itself, where other clients see it.
    QProcess lookup;
    // The service name is stored as the "server" attribute and the key as "user"; this lookup
    // depends on both names.
    lookup.start("secret-tool", {"lookup", "server", test::testKeychainService(), "user", "grpc_access_token"});
    ASSERT_TRUE(lookup.waitForFinished(30000));
    EXPECT_EQ(lookup.readAllStandardOutput().trimmed(), "token-1");
    EXPECT_FALSE(test::preferencesFileText().contains("token-1"));

    // Blank and none delete the secure key; a plain copy goes either way.
    for (const std::optional<QString> &blank :
         {std::optional<QString>(QStringLiteral("   ")), std::optional<QString>(), std::optional<QString>(QString())}) {
        // Each round starts with both copies present again. Otherwise the second and third blank
        // would find nothing to delete and prove nothing.
        runSync(writeSecureValue("grpc_access_token", QStringLiteral("token-2")));
        prefs().setText("grpc_access_token", "plain");
        runSync(writeSecureValue("grpc_access_token", blank));
        EXPECT_EQ(inKeyring("grpc_access_token"), std::nullopt);
        EXPECT_FALSE(prefs().contains("grpc_access_token"));
    }
    // Deleting what is not there is fine.
    runSync(writeSecureValue("grpc_access_token", std::nullopt));
}

TEST_F(SecureValuesTest, MigratesAPlainTokenIntoTheKeyringOnce)
{
    for (const QString &key : tokenKeys) {
        SCOPED_TRACE(key.toStdString());
        // The leading space tells migration from writing: writeSecureValue turns "  token-1  "
        // into "token-1", while a migrated value keeps its space.
        prefs().setText(key, " plain-" + key);
        EXPECT_EQ(runSync(readSecureValue(key, true)), " plain-" + key);
        // Copied unchanged, and gone from the INI file.
        EXPECT_EQ(inKeyring(key), " plain-" + key);
        EXPECT_FALSE(prefs().contains(key));
        EXPECT_FALSE(test::preferencesFileText().contains("plain-"));
        // The plain copy is gone by now, so this second answer can only come from the keyring.
        EXPECT_EQ(runSync(readSecureValue(key, true)), " plain-" + key);
    }
    // With a secure value present, a stale plain copy is dropped and the secure one wins.
    prefs().setText("grpc_user_id", "stale");
    // The keyring still holds the value migrated in the last round of the loop, so "stale" loses
    // even with migration on.
    EXPECT_EQ(runSync(readSecureValue("grpc_user_id", true)), " plain-grpc_user_id");
    EXPECT_FALSE(prefs().contains("grpc_user_id"));

    // Nothing anywhere: none, and nothing written.
    runSync(secureStorage().remove("grpc_user_id"));
    EXPECT_EQ(runSync(readSecureValue("grpc_user_id", true)), std::nullopt);
    EXPECT_EQ(inKeyring("grpc_user_id"), std::nullopt);
}

TEST_F(SecureValuesTest, WithoutMigrateThePlainPreferencesAreNeverTouched)
{
    prefs().setText("client_version_rollout_hash", "plain-hash");
    // Migration is off when the second argument is left out, so the plain value is neither
    // returned nor moved.
    EXPECT_EQ(runSync(readSecureValue("client_version_rollout_hash")), std::nullopt);
    EXPECT_EQ(prefs().text("client_version_rollout_hash"), "plain-hash");
    // Only reading leaves the plain copy alone; a write removes it in any case.
    runSync(writeSecureValue("client_version_rollout_hash", QStringLiteral("h1")));
    EXPECT_EQ(runSync(readSecureValue("client_version_rollout_hash")), "h1");
    EXPECT_FALSE(prefs().contains("client_version_rollout_hash"));
}

TEST_F(SecureValuesTest, TokenWritersStoreAndClearTheSession)
{
    runSync(saveAccessTokenAndUserId(QStringLiteral("access"), QStringLiteral("user-1")));
    runSync(saveRefreshToken(QStringLiteral("refresh")));
    EXPECT_EQ(inKeyring("grpc_access_token"), "access");
    EXPECT_EQ(inKeyring("grpc_user_id"), "user-1");
    EXPECT_EQ(inKeyring("grpc_refresh_token"), "refresh");

    // A second process reads the same values.
    const ProbeResult child = runProbe({"read-secure", "grpc_refresh_token"});
    EXPECT_EQ(child.exitCode, 0) << child.err.toStdString();
    EXPECT_EQ(child.out, "refresh");

    runSync(saveAccessTokenAndUserId(std::nullopt, std::nullopt));
    runSync(saveRefreshToken(std::nullopt));
    for (const QString &key : tokenKeys)
        EXPECT_EQ(inKeyring(key), std::nullopt) << key.toStdString();
}

TEST_F(SecureValuesTest, AMissingSecretServiceIsAnErrorNeverAPlaintextFallback)
{
    // A session bus that has no Secret Service and cannot start one.
    QTemporaryDir dir;
    // The directory doubles as the bus's service directory below. It holds no service files, so
    // the bus has nothing to activate when a client asks for the Secret Service.
    ASSERT_TRUE(dir.isValid());
    QFile config(dir.filePath("session.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <servicedir>)" + QFile::encodeName(dir.path())
                 + R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    config.close();
    // dbus-run-session starts a private bus from this configuration, runs what follows "--" on it
    // and passes on the exit code, so the probe's 3 arrives here.
    const QStringList noSecrets{"dbus-run-session", "--config-file=" + config.fileName(), "--"};

    const ProbeResult write = runProbe({"write-secure", "grpc_access_token", "secret-value-1"}, noSecrets);
    EXPECT_EQ(write.exitCode, 3) << write.out.toStdString() << write.err.toStdString();
    EXPECT_TRUE(write.err.contains("SecureStorageException(")) << write.err.toStdString();

    // Seeded from this process before the child starts, so the child has a value to migrate and
    // the failure happens while a plain copy exists.
    prefs().setText("grpc_refresh_token", "plain-refresh");
    const ProbeResult read = runProbe({"read-secure", "grpc_refresh_token", "migrate"}, noSecrets);
    EXPECT_EQ(read.exitCode, 3) << read.out.toStdString() << read.err.toStdString();
    EXPECT_TRUE(read.err.contains("SecureStorageException(")) << read.err.toStdString();
    // The plain copy is left where it was for a later migration.
    EXPECT_EQ(prefs().text("grpc_refresh_token"), "plain-refresh");

    // Nothing under the config or data directories holds the secret.
    for (const char *root : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        // Hidden files are skipped unless asked for, and a plaintext copy could sit in one of
        // them.
        QDirIterator files(qEnvironmentVariable(root), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains("secret-value-1")) << file.fileName().toStdString();
        }
    }
}
