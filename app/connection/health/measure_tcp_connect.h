#pragma once

#include "connection/health/tcp_connect_result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace tavin {

inline constexpr std::chrono::milliseconds kTcpConnectLimit{5000};

// Opens a TCP connection to host:port without a proxy, measures how long it
// took to open (name lookup included, one limit over both) and closes it at
// once without sending anything. The connect runs and is timed on a worker
// thread, so a busy UI thread does not add to the figure. Never fails: every
// failure is unreachable.
QCoro::Task<TcpConnectResult> measureTcpConnect(QString host, int port,
                                                std::chrono::milliseconds limit = kTcpConnectLimit);

} // namespace tavin
