#pragma once

// The helper's command lines: the session run, and the one-shot invocations
// (only the helper's short modes may be run that way; every argument is
// checked against an allow-list).

#include <QString>
#include <QStringList>

namespace tavin {

enum class NetworkLifecycleAction { linuxHelperCleanup };

QString textFormOf(NetworkLifecycleAction action);

struct LinuxHelperCommand {
    NetworkLifecycleAction kind;
    QString helperPath;
    QStringList arguments;

    // "NetworkLifecycleAction.linuxHelperCleanup:<path> --cleanup"
    QString textForm() const;
};

// What a session run of the helper is started with.
struct LinuxHelperRunOptions {
    QString libraryPath;
    QString configPath;
    QString dataDirectory;
    QStringList bypassPrefixes;
    QString appRoutingPolicyJson;
    bool killSwitch = false;
};

class LinuxHelperCommands {
public:
    // The arguments of a session run: "--lib", "--config", "--dat-dir",
    // "--bypass-prefixes" (comma-joined), "--app-routing-policy" and, when
    // on, "--kill-switch".
    static QStringList runArguments(const LinuxHelperRunOptions &options);
    // Format errors: "Linux helper path is empty." and
    // "Linux helper argument is not allowlisted: <argument>".
    static LinuxHelperCommand cleanup(const QString &helperPath);
    static void checkArguments(const QStringList &arguments);
};

} // namespace tavin
