/*
 * Qt's callback completes a SharedResult on which the coroutine waits, and the application object
 * serves as the callback's context.
 */
#include "connection/net/host_lookup.h"

#include "core/async.h"

#include <QCoreApplication>

namespace tavin {

QCoro::Task<QHostInfo> lookupHost(QString name)
{
    auto result = SharedResult<QHostInfo>::create();
    QHostInfo::lookupHost(name, QCoreApplication::instance(),
                          [result](const QHostInfo &info) { result->complete(info); });
    co_return co_await result->wait();
}

} // namespace tavin
