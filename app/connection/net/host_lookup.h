#pragma once

// The one coroutine adapter over Qt's asynchronous host lookup.

#include <QCoroTask>
#include <QHostInfo>
#include <QString>

namespace tavin {

// Never fails: a failed lookup is the QHostInfo's error.
QCoro::Task<QHostInfo> lookupHost(QString name);

} // namespace tavin
