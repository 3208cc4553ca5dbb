/*
 * Sends each log line to a ring of the latest 2000 lines, to standard error unless silenced, and
 * to the registered sinks. The free functions and TaggedLogger all end in Logger::write, which
 * holds the mutex for the ring and the echo and calls the sinks after releasing it. An error
 * becomes two lines, its text and then a stack trace.
 */
#include "logger.h"

#include "app_exception.h"

#include <QStringList>

#include <cstdio>
#include <execinfo.h>

namespace tavin {

namespace {
constexpr size_t kRecentCapacity = 2000;
}

Logger &Logger::instance()
{
    static Logger logger;
    return logger;
}

void Logger::write(const QString &line)
{
    // Copied under the lock and called outside it, so a sink may itself log or add and remove
    // sinks without deadlocking on the mutex. A sink removed in between can still receive this
    // line.
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(m_mutex);
        if (m_recent.size() < kRecentCapacity) {
            m_recent.push_back(line);
        } else {
            // In a full ring m_recentStart is the oldest line: it is overwritten and the start
            // moves on, from 1999 back to 0.
            m_recent[m_recentStart] = line;
            m_recentStart = (m_recentStart + 1) % kRecentCapacity;
        }
        if (m_echo) {
            const QByteArray bytes = line.toUtf8();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
            std::fputc('\n', stderr);
            std::fflush(stderr);
        }
        sinks.reserve(m_sinks.size());
        for (const auto &entry : m_sinks)
            sinks.push_back(entry.second);
    }
    for (const auto &sink : sinks)
        sink(line);
}

void Logger::writeError(const QString &prefix, std::exception_ptr error) { writeError(prefix, textFormOf(error)); }

void Logger::writeError(const QString &prefix, const QString &errorText)
{
    // Two separate writes, so a line of another thread can fall between the error and its trace.
    write(prefix + errorText);
    write(QStringLiteral("📍 Stack trace: ") + currentStackTrace());
}

int Logger::addSink(Sink sink)
{
    std::lock_guard lock(m_mutex);
    const int id = m_nextSinkId++;
    m_sinks.emplace_back(id, std::move(sink));
    return id;
}

void Logger::removeSink(int id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_sinks, [id](const auto &entry) { return entry.first == id; });
}

void Logger::setEchoToStderr(bool echo)
{
    std::lock_guard lock(m_mutex);
    m_echo = echo;
}

std::vector<QString> Logger::recentLines() const
{
    std::lock_guard lock(m_mutex);
    std::vector<QString> lines;
    lines.reserve(m_recent.size());
    // Until the ring is full the start is 0. When full with start 5, this reads 5 to 1999 and then
    // 0 to 4.
    for (size_t i = 0; i < m_recent.size(); ++i)
        lines.push_back(m_recent[(m_recentStart + i) % m_recent.size()]);
    return lines;
}

QString currentStackTrace()
{
    void *frames[32];
    const int count = backtrace(frames, 32);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return QStringLiteral("<unavailable>");
    QStringList lines;
    // Skip this function itself.
    for (int i = 1; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // backtrace_symbols returns one malloc'd block that holds the strings as well, so they are not
    // freed one by one.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

void logLine(const QString &line) { Logger::instance().write(line); }

void logError(const QString &prefix, std::exception_ptr error) { Logger::instance().writeError(prefix, error); }

TaggedLogger::TaggedLogger(QString tag) : m_tag(std::move(tag)) { m_clock.start(); }

QString TaggedLogger::prefix()
{
    std::lock_guard lock(m_mutex);
    // The lock ends before the line is written, so lines from two threads can reach the log out of
    // number order.
    return QStringLiteral("[%1 #%2 +%3ms] ").arg(m_tag).arg(++m_sequence).arg(m_clock.elapsed());
}

void TaggedLogger::log(const QString &line) { Logger::instance().write(prefix() + line); }

void TaggedLogger::logError(const QString &line, std::exception_ptr error)
{
    Logger::instance().writeError(prefix() + line, error);
}

} // namespace tavin
