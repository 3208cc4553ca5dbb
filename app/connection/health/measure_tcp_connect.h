#pragma once

#include "connection/health/tcp_connect_result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace tavin {

inline constexpr std::chrono::milliseconds kTcpConnectLimit{5000};

// Opens a TCP connection to host:port without a proxy, measures how long it
// took to open (name lookup included, one limit over both) and closes it at
// once without sending anything. The connect is a non-blocking one on the
// calling thread's event loop (no worker, no thread hand-over); a handshake
// this thread noticed late is timed by the kernel's clock (TCP_INFO), so a
// busy UI thread neither adds to the figure nor turns an open connection into
// a failure. A name's lookup runs on Qt's lookup threads and is timed as this
// thread sees it. Never fails: every failure is unreachable.
QCoro::Task<TcpConnectResult> measureTcpConnect(QString host, int port,
                                                std::chrono::milliseconds limit = kTcpConnectLimit);

} // namespace tavin
