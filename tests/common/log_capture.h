#pragma once

// Records every log line written while it exists; safe for lines logged from
// other threads (gRPC's log bridge).

#include "core/logger.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace tavin::test {

class LogCapture {
public:
    LogCapture()
        : m_sink(Logger::instance().addSink([this](const QString &line) {
              std::lock_guard lock(m_mutex);
              m_lines.append(line);
          }))
    {
    }
    ~LogCapture() { Logger::instance().removeSink(m_sink); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList result;
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                result.append(line);
        }
        return result;
    }
    // A line equal to `line`.
    bool contains(const QString &line) const { return lines().contains(line); }
    // A line that starts with `prefix`.
    bool has(const QString &prefix) const { return !linesStartingWith(prefix).isEmpty(); }
    // A line that contains `part` anywhere.
    bool any(const QString &part) const
    {
        for (const QString &line : lines()) {
            if (line.contains(part))
                return true;
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    int m_sink;
};

} // namespace tavin::test
