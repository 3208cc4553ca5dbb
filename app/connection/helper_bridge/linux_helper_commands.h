#pragma once

// One-shot helper invocations. Only the helper's short modes may be run this
// way; every argument is checked against an allow-list.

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

class LinuxHelperCommands {
public:
    // Format errors: "Linux helper path is empty." and
    // "Linux helper argument is not allowlisted: <argument>".
    static LinuxHelperCommand cleanup(const QString &helperPath);
    static void checkArguments(const QStringList &arguments);
};

} // namespace tavin
