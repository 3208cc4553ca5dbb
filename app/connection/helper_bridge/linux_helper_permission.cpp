/*
 * Finds out whether the helper can use CAP_NET_ADMIN and, if the caller allows a prompt, installs
 * a copy that holds it through pkexec. Checks run from least to most intrusive: a remembered grant
 * confirmed by getcap, then the root user, then getcap again, then installation. The installed
 * copy has the same bytes as the packaged one, so resolveHelperPath() picks it afterwards and
 * helperHasNetAdmin() inspects that copy. Other calls can run at a suspended co_await, which is
 * why installation goes through a single flight.
 */
#include "connection/helper_bridge/linux_helper_permission.h"

#include "connection/helper_bridge/helper_bridge_texts.h"
#include "connection/helper_bridge/process_runner.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavin {

namespace {

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

const QString kAlreadyConfigured = text(helper_bridge_texts::permissionAlreadyConfigured);
const QString kConfirmationNeeded = text(helper_bridge_texts::permissionConfirmationNeeded);

// The installed copy is readable and executable by root and the user's group
// only: a program holding CAP_NET_ADMIN is not for every local account.
const QString kInstallScript = QStringLiteral(R"("$1" -o 0 -g "$5" -m 0750 "$2" "$3" && "$4" cap_net_admin+ep "$3")");

} // namespace

LinuxHelperPermission::LinuxHelperPermission(LinuxHelperLocations locations, std::chrono::milliseconds recheckDelay)
    : m_locations(std::move(locations)), m_recheckDelay(recheckDelay)
{
}

QCoro::Task<HelperPermissionResult> LinuxHelperPermission::ensureHelperPermission(bool allowPrompt)
{
    // A remembered grant is confirmed each time because the capability belongs to the file: once
    // the packaged helper changes, resolveHelperPath() returns a different file. For root the flag
    // can be set without a capability; getcap then says no and the user id check below grants it
    // again.
    if (m_granted) {
        const bool stillGranted = co_await helperHasNetAdmin();
        if (stillGranted)
            co_return HelperPermissionResult{true, {}};
    }
    // Cleared before the next await, so an exception from the id run leaves no stale grant behind.
    m_granted = false;
    const ProcessResult id = co_await ProcessRunner::tool(u"id"_s, u"-u"_s);
    // Root needs no file capability, so neither getcap nor an installation is required.
    if (id.standardOutput.trimmed() == QLatin1String("0")) {
        m_granted = true;
        co_return HelperPermissionResult{true, {}};
    }
    if (co_await helperHasNetAdmin()) {
        m_granted = true;
        co_return HelperPermissionResult{true, kAlreadyConfigured};
    }
    if (!allowPrompt)
        co_return HelperPermissionResult{false, kConfirmationNeeded};
    // Only success is remembered; after a refusal, a later call with allowPrompt can ask again.
    const HelperPermissionResult answer = co_await installHelperPermissionOnce();
    if (answer.ok)
        m_granted = true;
    co_return answer;
}

// Answers for the file resolveHelperPath() selects at this moment. A missing helper or a getcap
// that cannot be started counts as "no" and is not thrown.
QCoro::Task<bool> LinuxHelperPermission::helperHasNetAdmin()
{
    try {
        const QString path = QFileInfo(m_locations.resolveHelperPath()).absoluteFilePath();
        const ProcessResult result = co_await ProcessRunner::tool(u"getcap"_s, u"--"_s, path);
        // getcap also exits with 0 for a file without capabilities and then prints nothing, so the
        // output must be checked too. Only the name is matched, which accepts both
        // "cap_net_admin+ep" and "cap_net_admin=ep".
        co_return result.exitCode == 0 && result.standardOutput.toLower().contains(QLatin1String("cap_net_admin"));
    } catch (...) {
        co_return false;
    }
}

// The factory captures this object, which must therefore outlive a running installation. Calling
// installHelperPermission() directly bypasses the sharing and can open a second prompt.
QCoro::Task<HelperPermissionResult> LinuxHelperPermission::installHelperPermissionOnce()
{
    // The slot is emptied before the waiters resume, so a later check can install again.
    const SingleFlight<HelperPermissionResult>::Factory install = [this]() { return installHelperPermission(); };
    co_return co_await m_installation.run(install);
}

// The chosen tool runs with root rights, so a result found through the user's PATH is accepted
// only after these checks. For example, "/usr/local/bin/install" is outside the listed directories
// and gives the fallback, which is returned as passed in.
QString LinuxHelperPermission::trustedToolPath(const QString &whichOutput, const QString &fallback)
{
    const QString path = whichOutput.trimmed();
    if (path.isEmpty())
        return fallback;
    static const QStringList systemDirectories = {u"/usr/sbin"_s, u"/usr/bin"_s, u"/sbin"_s, u"/bin"_s};
    // The cleanPath() comparison refuses paths with dot segments: "/usr/bin/.." has the listed
    // parent "/usr/bin" but cleans to "/usr".
    if (!systemDirectories.contains(QFileInfo(path).path()) || QDir::cleanPath(path) != path)
        return fallback;
    struct stat info {};
    // stat() follows links, so a link is judged by the owner and mode of its target.
    if (::stat(path.toLocal8Bit().constData(), &info) != 0)
        return fallback;
    // A root-owned file with mode 0755 passes, while 0775 has the group write bit set and gives
    // the fallback.
    if (!S_ISREG(info.st_mode) || info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)))
        return fallback;
    return path;
}

// Turns the outcome of each step, exceptions included, into an answer. In the script, $0 is the
// label "tavin-helper-install", $1 install, $2 the packaged helper, $3 the installed path, $4
// setcap and $5 the user's group id. setcap has to follow the copy, since a fresh copy carries no
// capability, and "&&" skips it when copying fails.
QCoro::Task<HelperPermissionResult> LinuxHelperPermission::installHelperPermission()
{
    QString failure;
    try {
        // Checked again so that no prompt appears when the capability is already there, also for
        // callers that come here directly.
        if (co_await helperHasNetAdmin())
            co_return HelperPermissionResult{true, kAlreadyConfigured};

        const QString pkexec = (co_await ProcessRunner::tool(u"which"_s, u"pkexec"_s)).standardOutput.trimmed();
        if (pkexec.isEmpty() || !QFileInfo(pkexec).isAbsolute())
            co_return HelperPermissionResult{false, text(helper_bridge_texts::pkexecMissing)};

        const QString packaged = QFileInfo(m_locations.requireBundledHelperPath()).absoluteFilePath();
        const QString installed = QFileInfo(m_locations.installedHelperPath()).absoluteFilePath();
        const QString installedDirectory = QFileInfo(installed).absolutePath();
        // install does not create missing parent directories when used this way, so the directory
        // has to exist before the script runs.
        QDir().mkpath(installedDirectory);

        // Both file system types serve only the message for a refused setcap; some file systems
        // cannot store capabilities.
        const QString helperFileSystem = co_await fileSystemTypeOf(installedDirectory);
        const QString appFileSystem = co_await fileSystemTypeOf(QFileInfo(packaged).absolutePath());

        const QString setcap = trustedToolPath((co_await ProcessRunner::tool(u"which"_s, u"setcap"_s)).standardOutput,
                                               u"/usr/sbin/setcap"_s);
        const QString install = trustedToolPath((co_await ProcessRunner::tool(u"which"_s, u"install"_s)).standardOutput,
                                                u"/usr/bin/install"_s);

        // Every path reaches the privileged shell as a positional parameter only.
        const ProcessResult result =
            co_await ProcessRunner::tool(pkexec, u"/bin/sh"_s, u"-c"_s, kInstallScript, u"tavin-helper-install"_s,
                                         install, packaged, installed, setcap, QString::number(::getgid()));

        // An exit code of 0 means both commands succeeded, yet the grant is reported only after
        // getcap sees the capability on the file that resolveHelperPath() now selects.
        if (result.exitCode == 0) {
            co_await delay(m_recheckDelay);
            if (co_await helperHasNetAdmin())
                co_return HelperPermissionResult{true, text(helper_bridge_texts::permissionGranted)};
            co_return HelperPermissionResult{false, text(helper_bridge_texts::permissionNotApplied)};
        }
        const QString standardError = result.standardError.trimmed();
        // Only "operation not permitted" goes on to the detailed explanation below. Other
        // failures, such as a dismissed prompt, end here with the tool's own message if there is
        // one.
        if (!standardError.toLower().contains(QLatin1String("operation not permitted"))) {
            if (!standardError.isEmpty())
                co_return HelperPermissionResult{false,
                                                 text(helper_bridge_texts::capabilityGrantFailed) + standardError};
            co_return HelperPermissionResult{false, text(helper_bridge_texts::capabilityGrantFailedSilently)};
        }
        const QString capabilities = co_await describeHelperCapabilities(installed);
        const QString quoted = QLatin1Char('"') + installed + QLatin1Char('"');
        // The arg() overload with several strings substitutes in one pass, so a "%2" inside a path
        // is not taken for a placeholder.
        co_return HelperPermissionResult{false,
                                         text(helper_bridge_texts::setcapNotPermitted)
                                             .arg(installed, helperFileSystem, appFileSystem, capabilities, quoted)};
    } catch (...) {
        failure = textFormOf(std::current_exception());
    }
    co_return HelperPermissionResult{false, text(helper_bridge_texts::permissionSetupFailed) + failure};
}

// Takes the path by value because a coroutine keeps its own copy across suspension, where a
// reference could dangle. "none" means getcap printed nothing; "unavailable" means it could not be
// run.
QCoro::Task<QString> LinuxHelperPermission::describeHelperCapabilities(QString path)
{
    try {
        const ProcessResult result =
            co_await ProcessRunner::tool(u"getcap"_s, u"--"_s, QFileInfo(path).absoluteFilePath());
        const QString text = result.standardOutput.trimmed();
        co_return text.isEmpty() ? u"none"_s : text;
    } catch (...) {
        co_return u"unavailable"_s;
    }
}

// Returns the name stat prints, for example "tmpfs". Failures become "unknown", so a missing
// diagnostic detail does not stop the installation.
QCoro::Task<QString> LinuxHelperPermission::fileSystemTypeOf(QString directory)
{
    try {
        const ProcessResult result = co_await ProcessRunner::tool(u"stat"_s, u"-f"_s, u"-c"_s, u"%T"_s, u"--"_s,
                                                                  QFileInfo(directory).absoluteFilePath());
        const QString text = result.standardOutput.trimmed();
        if (result.exitCode == 0 && !text.isEmpty())
            co_return text;
    } catch (...) {
    }
    co_return u"unknown"_s;
}

} // namespace tavin
