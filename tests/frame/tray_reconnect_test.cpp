// The tray's Reconnect after a connect started elsewhere keeps that
// connect's configuration (the fake helper records what it was given).
#include "connection/fake_helper_environment.h"
#include "common/run_sync.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tavin {
namespace {

using namespace tavin::test;

QByteArray configGiven(LinuxVpnService &service)
{
    QFile file(*service.tempConfigPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TrayReconnect, AConnectStartedElsewhereComesBackWithItsOwnConfiguration)
{
    FakeHelperEnvironment environment;
    environment.setScript(QStringLiteral("out:READY;wait"));
    auto service = makeService(environment);
    Json a = testConfig(7);
    a["outbounds"] = Json::array({Json{{"tag", "proxy-a"}, {"protocol", "vless"}}});
    runSync(service->connect(a));
    ASSERT_TRUE(configGiven(*service).contains(R"("tag":"proxy-a")"));

    runSync(service->disconnect());
    runSync(service->reconnectToLast());
    ASSERT_TRUE(service->running());
    const QByteArray second = configGiven(*service);
    EXPECT_TRUE(second.contains(R"("marker":7)")) << second.toStdString();
    EXPECT_TRUE(second.contains(R"("tag":"proxy-a")")) << second.toStdString();
    EXPECT_EQ(service->trayLocation(), std::nullopt);

    // After a tray connect, Reconnect returns to the tray location.
    runSync(service->connectToLocation(ServerLocation::france));
    runSync(service->disconnect());
    runSync(service->reconnectToLast());
    EXPECT_EQ(service->trayLocation(), ServerLocation::france);
    EXPECT_TRUE(configGiven(*service).contains(R"("marker":0)"));
    runSync(service->disconnect());
}

} // namespace
} // namespace tavin
