#pragma once

#include <QElapsedTimer>
#include <QString>

#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace tavin {

// The one application log. Lines are free text with the system's emoji
// prefixes ("✅ ", "⚠️ ", "🚨 ", "🐧 "); they go to standard error and to any
// registered sinks (tests, the diagnostics report). Thread-safe: grpc's own
// log arrives on its threads.
class Logger {
public:
    using Sink = std::function<void(const QString &line)>;

    static Logger &instance();

    void write(const QString &line);
    // "<prefix><error text>" followed by "📍 Stack trace: <stack>".
    void writeError(const QString &prefix, std::exception_ptr error);
    void writeError(const QString &prefix, const QString &errorText);

    int addSink(Sink sink);
    void removeSink(int id);
    // Standard error output can be silenced (tests that print thousands of lines).
    void setEchoToStderr(bool echo);

    // The last lines written, oldest first (bounded).
    std::vector<QString> recentLines() const;

private:
    Logger() = default;
    mutable std::mutex m_mutex;
    std::vector<std::pair<int, Sink>> m_sinks;
    std::vector<QString> m_recent;
    size_t m_recentStart = 0;
    int m_nextSinkId = 1;
    bool m_echo = true;
};

// A text describing the current call stack, for the "📍 Stack trace: " lines.
QString currentStackTrace();

// Convenience free functions over Logger::instance().
void logLine(const QString &line);
void logError(const QString &prefix, std::exception_ptr error);

// A logger for one component: each line carries the component tag, a
// per-logger sequence number and the milliseconds since the logger was made.
class TaggedLogger {
public:
    explicit TaggedLogger(QString tag);

    const QString &tag() const { return m_tag; }
    void log(const QString &line);
    void logError(const QString &line, std::exception_ptr error);

private:
    QString prefix();

    QString m_tag;
    QElapsedTimer m_clock;
    quint64 m_sequence = 0;
    std::mutex m_mutex;
};

} // namespace tavin
