/*
 * Builds the argument lists for the Linux helper and a readable text form of a command. A cleanup
 * command passes its fixed flag through the allowlist check before it is returned, while the run
 * list is assembled from the caller's options. Bad input is reported by throwing FormatException.
 */
#include "connection/helper_bridge/linux_helper_commands.h"

#include "core/app_exception.h"

namespace tavin {

QString textFormOf(NetworkLifecycleAction action)
{
    switch (action) {
    case NetworkLifecycleAction::linuxHelperCleanup: return QStringLiteral("NetworkLifecycleAction.linuxHelperCleanup");
    }
    return {};
}

QString LinuxHelperCommand::textForm() const
{
    // For example "NetworkLifecycleAction.linuxHelperCleanup:/opt/helper --cleanup"; nothing is
    // quoted, so a path with spaces cannot be split back out.
    return textFormOf(kind) + QLatin1Char(':') + helperPath + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

void LinuxHelperCommands::checkArguments(const QStringList &arguments)
{
    static const QStringList allowed = {
        QStringLiteral("--cleanup"),
        QStringLiteral("--validate-app-bypass-policy"),
        QStringLiteral("--apply-app-bypass-policy"),
        QStringLiteral("--remove-app-bypass-policy"),
    };
    for (const QString &argument : arguments) {
        // Matches whole arguments exactly, so "--cleanup=1" throws; an empty list passes.
        if (!allowed.contains(argument))
            throw FormatException(QStringLiteral("Linux helper argument is not allowlisted: ") + argument);
    }
}

QStringList LinuxHelperCommands::runArguments(const LinuxHelperRunOptions &options)
{
    // Flag and value are separate elements; with no prefixes, the flag is still followed by an
    // empty value.
    QStringList arguments = {
        QStringLiteral("--lib"),
        options.libraryPath,
        QStringLiteral("--config"),
        options.configPath,
        QStringLiteral("--dat-dir"),
        options.dataDirectory,
        QStringLiteral("--bypass-prefixes"),
        options.bypassPrefixes.join(QLatin1Char(',')),
        QStringLiteral("--app-routing-policy"),
        options.appRoutingPolicyJson,
    };
    if (options.killSwitch)
        arguments.append(QStringLiteral("--kill-switch"));
    return arguments;
}

LinuxHelperCommand LinuxHelperCommands::cleanup(const QString &helperPath)
{
    // Trimming serves only this test; the command keeps the path as given.
    if (helperPath.trimmed().isEmpty())
        throw FormatException(QStringLiteral("Linux helper path is empty."));
    LinuxHelperCommand command{NetworkLifecycleAction::linuxHelperCleanup, helperPath, {QStringLiteral("--cleanup")}};
    checkArguments(command.arguments);
    return command;
}

} // namespace tavin
