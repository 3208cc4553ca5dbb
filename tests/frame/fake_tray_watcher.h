#pragma once

// Drives tests/fixtures/tray_watcher (a StatusNotifierWatcher on the session
// bus) from a test: waits for its lines, reads and clicks the tray menu.

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTest>

#include <optional>

namespace tavin::test {

class FakeWatcher {
public:
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TAVIN_TRAY_WATCHER)});
        return m_process.waitForStarted(5000) && waitFor("READY").has_value();
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    ~FakeWatcher() { stop(); }

    // The next line starting with `prefix` (the rest of it), or none within the limit.
    std::optional<QString> waitFor(const QString &prefix, int limitMs = 8000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limitMs) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line.mid(prefix.size()).trimmed();
            }
            QTest::qWait(20);
        }
        return std::nullopt;
    }

    QJsonArray layout()
    {
        m_process.write("layout\n");
        const auto json = waitFor("LAYOUT");
        return json ? QJsonDocument::fromJson(json->toUtf8()).array() : QJsonArray();
    }
    void click(int id)
    {
        m_process.write(QStringLiteral("click %1\n").arg(id).toUtf8());
        waitFor("CLICKED");
    }

private:
    QProcess m_process;
};

// The id of the menu entry labelled `label`, -1 when there is none.
inline int menuIdOf(const QJsonArray &layout, const QString &label)
{
    for (const QJsonValue &v : layout)
        if (v.toObject()["label"].toString() == label)
            return v.toObject()["id"].toInt();
    return -1;
}

} // namespace tavin::test
