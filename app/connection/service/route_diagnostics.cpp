/*
 * Runs four `ip` queries in turn, gathers their trimmed output under labels and logs the block
 * only when all have returned. An exception from one of them discards the lines already gathered
 * and leaves a single failure line instead.
 */
#include "connection/service/route_diagnostics.h"

#include "connection/helper_bridge/process_runner.h"

#include "core/app_exception.h"
#include "core/logger.h"

#include <QStringList>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace tavin {

QCoro::Task<> logRouteDiagnostics()
{
    const std::vector<std::pair<const char *, QStringList>> commands = {
        {"   tun links: ", {u"-o"_s, u"link"_s, u"show"_s, u"type"_s, u"tun"_s}},
        {"   ip rule: ", {u"rule"_s, u"show"_s}},
        {"   ip route: ", {u"route"_s, u"show"_s}},
        {"   ip -6 route: ", {u"-6"_s, u"route"_s, u"show"_s}},
    };
    try {
        QStringList lines;
        for (const auto &[label, arguments] : commands) {
            // The exit code is not consulted: a command that ends with an error still gets its
            // labelled line, with whatever it wrote to standard output.
            const ProcessResult result = co_await ProcessRunner::run(u"ip"_s, arguments);
            lines.append(QString::fromUtf8(label) + result.standardOutput.trimmed());
        }
        logLine(u"📍 Linux route diagnostics:"_s);
        for (const QString &line : lines)
            logLine(line);
    } catch (...) {
        logLine(u"⚠️ Failed to read Linux route diagnostics: "_s + textFormOf(std::current_exception()));
    }
}

} // namespace tavin
