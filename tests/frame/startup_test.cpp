/*
 * Raises one critical and one warning Qt message after installing the hook, then checks that the
 * captured log holds the critical one with a stack trace.
 */
#include "frame/startup.h"

#include "core/logger.h"

#include "common/log_capture.h"

#include <gtest/gtest.h>

using namespace tavin;

TEST(StartupHooks, QtCriticalMessagesAreLoggedWithTheStack)
{
    tavin::test::LogCapture log;
    installUiErrorHook();
    qCritical("scene graph lost its context");
    qWarning("a passing remark");

    const QString joined = log.lines().join('\n');
    EXPECT_TRUE(joined.contains("🚨 Qt error: scene graph lost its context")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("📍 Stack trace: ")) << joined.toStdString();
    // Warnings rank below critical, so this one must leave no line.
    EXPECT_FALSE(joined.contains("a passing remark")) << joined.toStdString();
}
