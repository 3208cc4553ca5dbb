#pragma once

#include "core/logger.h"

#include <QStringList>

#include <mutex>

namespace tavin::test {

// Every line the log writes while the suite runs; the last test looks for secrets in it.
class LogCapture {
public:
    static LogCapture &instance()
    {
        static LogCapture capture;
        return capture;
    }
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    LogCapture()
    {
        Logger::instance().addSink([this](const QString &line) {
            std::lock_guard lock(m_mutex);
            m_lines.append(line);
        });
    }
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

} // namespace tavin::test
