#pragma once

// The routing state logged once a session is up: TUN links, rules and both
// route tables, as `ip` prints them.

#include <QCoroTask>

namespace tavin {

// Never fails: a failure to read is logged.
QCoro::Task<> logRouteDiagnostics();

} // namespace tavin
