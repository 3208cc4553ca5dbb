#pragma once

// The version-policy hook of the call runner. Any backend response or failure
// may name a version-gate code ("client_update_required",
// "client_version_blocked", "client_capability_disabled"); runWithVersionGate
// hands such a code and its message to the client version policy service
// before the caller sees the result.

#include "core/app_exception.h"
#include "core/async.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace google::protobuf {
class Message;
}

namespace tavin {

using VersionGateHook = std::function<QCoro::Task<>(QString errorCode, QString message)>;

// The process-wide hook slot, empty at start. The client version policy
// service fills it once when it is constructed.
void setVersionGateHook(VersionGateHook hook);
bool hasVersionGateHook();

// Awaits the hook when the code and message name a version-gate error and a
// hook is installed; otherwise does nothing. A failure of the hook is logged
// and swallowed: it must never replace the result of the call it reports on.
QCoro::Task<> notifyVersionGate(QString errorCode, QString message);

// Reads the response's `errorCode` and `message` by name; a response type
// without those text fields reports nothing. Never fails.
QCoro::Task<> reportVersionGateFromResponse(const google::protobuf::Message *response);

// Reports the code of a failed call (backendErrorCodeOf) with its status
// message, or for other errors its printed text. Never fails.
QCoro::Task<> reportVersionGateFromError(std::exception_ptr error);

// Runs one call and reports its response or its failure to the hook before
// returning the response or rethrowing the very same failure.
template <typename Response>
QCoro::Task<Response> runWithVersionGate(std::function<QCoro::Task<Response>()> call)
{
    Outcome<Response> outcome = co_await outcomeOf(call());
    if (outcome.failure)
        co_await reportVersionGateFromError(outcome.failure);
    else
        co_await reportVersionGateFromResponse(&*outcome.value);
    co_return outcome.take();
}

} // namespace tavin
