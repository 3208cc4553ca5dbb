/*
 * Copies gRPC's log lines into the application log after cutting call metadata out of them. Each
 * guard counts its call's values in a process-wide registry, and logFromGrpc has the registered
 * values replaced before it writes a line. A guard therefore has to exist before its call starts
 * and live until the call ends. Log lines can come from other threads, so the registry is touched
 * only under its mutex.
 */
#include "backend/grpc_log_bridge.h"

#include "core/logger.h"

#include <grpc/support/log.h>

#include <QRegularExpression>

#include <QStringList>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace tavin {

namespace {

constexpr qsizetype kMinRedactedLength = 6;

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Value -> number of in-flight calls carrying it.
std::unordered_map<QString, int> &registry()
{
    // Calls may share a token: with two of them the count is 2, and the first to end lowers it to
    // 1, so masking goes on for the other.
    static std::unordered_map<QString, int> values;
    return values;
}

void logFromGrpc(gpr_log_func_args *args)
{
    const char *tag = "I";
    QString prefix = QStringLiteral("gRPC ");
    if (args->severity == GPR_LOG_SEVERITY_ERROR) {
        tag = "E";
        prefix = QStringLiteral("⚠️ gRPC ");
    } else if (args->severity == GPR_LOG_SEVERITY_DEBUG) {
        tag = "D";
    }
    const QString message = redactGrpcLogMessage(QString::fromUtf8(args->message ? args->message : ""));
    Logger::instance().write(QStringLiteral("%1%2 %3:%4: %5")
                                 .arg(prefix, QLatin1String(tag), QString::fromUtf8(args->file ? args->file : "?"))
                                 .arg(args->line)
                                 .arg(message));
}

} // namespace

void installGrpcLogBridge()
{
    static std::once_flag once;
    std::call_once(once, [] { gpr_set_log_function(&logFromGrpc); });
}

GrpcLogRedaction::GrpcLogRedaction(const CallMetadata &metadata)
{
    std::lock_guard lock(registryMutex());
    for (const auto &[name, value] : metadata.entries()) {
        // The whole value and its words ("Bearer <token>" is logged as the token alone too).
        QStringList pieces = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "Bearer abc123" yields itself, "Bearer" and "abc123". An empty value yields one empty
        // piece, which the length check drops.
        if (pieces.size() != 1)
            pieces.prepend(value);
        for (const QString &piece : pieces) {
            if (piece.size() >= kMinRedactedLength) {
                ++registry()[piece];
                m_values.push_back(piece);
            }
        }
    }
}

GrpcLogRedaction::~GrpcLogRedaction()
{
    std::lock_guard lock(registryMutex());
    // m_values repeats a value as often as the constructor counted it, so the decrements cancel
    // the increments exactly.
    for (const auto &value : m_values) {
        auto it = registry().find(value);
        if (it != registry().end() && --it->second <= 0)
            registry().erase(it);
    }
}

QString redactGrpcLogMessage(const QString &message)
{
    static const QRegularExpression bearer(QStringLiteral("(Bearer)\\s+\\S+"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString redacted = message;
    {
        std::lock_guard lock(registryMutex());
        // Longest first, so a whole value goes before its words.
        std::vector<QString> values;
        for (const auto &[value, count] : registry())
            values.push_back(value);
        std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const auto &value : values)
            redacted.replace(value, QStringLiteral("[redacted]"));
    }
    // Catches bearer tokens that no live guard has registered; \1 keeps the word in its original
    // case.
    redacted.replace(bearer, QStringLiteral("\\1 [redacted]"));
    return redacted;
}

} // namespace tavin
