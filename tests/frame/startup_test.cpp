#include "frame/startup.h"

#include "core/logger.h"

#include <gtest/gtest.h>

using namespace tavin;

TEST(StartupHooks, QtCriticalMessagesAreLoggedWithTheStack)
{
    QStringList lines;
    const int sink = Logger::instance().addSink([&](const QString &line) { lines << line; });
    installUiErrorHook();
    qCritical("scene graph lost its context");
    qWarning("a passing remark");
    Logger::instance().removeSink(sink);

    const QString joined = lines.join('\n');
    EXPECT_TRUE(joined.contains("🚨 Qt error: scene graph lost its context")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("📍 Stack trace: ")) << joined.toStdString();
    EXPECT_FALSE(joined.contains("a passing remark")) << joined.toStdString();
}
