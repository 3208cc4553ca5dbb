#pragma once

#include "backend/backend_endpoint.h"
#include "backend/call_options.h"
#include "core/app_exception.h"
#include "core/async.h"

#include <google/protobuf/message.h>

#include <QCoroTask>
#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace grpc {
class Channel;
}

namespace tavin {

// One TLS channel for one backend operation: opened for it, used by its call
// (and the one retry of an authorised call), shut down when it ends. Never
// shared or reused. Lives on the Qt thread: calls complete there.
//
// gRPC itself stays in backend_channel.cpp (its settings in
// grpc_channel_settings.h), so the many files that make backend calls do not
// parse its headers.
class BackendChannel {
public:
    BackendChannel(std::shared_ptr<grpc::Channel> channel, BackendEndpoint endpoint);
    ~BackendChannel();
    BackendChannel(const BackendChannel &) = delete;
    BackendChannel &operator=(const BackendChannel &) = delete;

    // Awaits the credentials and creates the channel with the backend settings.
    static QCoro::Task<std::shared_ptr<BackendChannel>> open(BackendEndpoint endpoint);

    // One unary call. The metadata providers run on the Qt thread, the
    // headers are validated, and the call then runs on grpc's threads; the
    // coroutine resumes on the Qt thread. A failed call throws GrpcStatusError
    // (the deadline as status 4), a header grpc would refuse throws
    // InvalidCallMetadataError before anything is sent.
    template <typename Response, typename Request>
    QCoro::Task<Response> unary(QString methodPath, Request request, CallOptions options);

    // Releases the channel (its connection closes with it). Idempotent.
    QCoro::Task<> shutdown();
    bool isShutDown() const { return !m_channel; }

    // Channels of this process being opened or not yet released: zero when
    // no backend operation is in flight.
    static int channelsInUse();

    const BackendEndpoint &endpoint() const { return m_endpoint; }
    std::shared_ptr<grpc::Channel> grpcChannel() const { return m_channel; }

private:
    // Counted in channelsInUse() while it lives.
    struct InUse {
        InUse();
        ~InUse();
        InUse(const InUse &) = delete;
        InUse &operator=(const InUse &) = delete;
    };

    // The call of unary() for any message types. The messages are shared with
    // grpc's completion callback, which may outlive an abandoned coroutine.
    QCoro::Task<> exchange(QString methodPath, CallOptions options,
                           std::shared_ptr<const google::protobuf::Message> request,
                           std::shared_ptr<google::protobuf::Message> response);

    std::shared_ptr<grpc::Channel> m_channel;
    BackendEndpoint m_endpoint;
    InUse m_inUse;
};

// Shuts a connection's channel down and completes when that is done. Each
// kind of connection has an overload.
inline QCoro::Task<> shutdownBackendConnection(const std::shared_ptr<BackendChannel> &channel)
{
    return channel->shutdown();
}

// Opens a connection, runs `body` on it, shuts the connection down whatever
// happened, then returns the body's result or rethrows its very failure.
// A failure to open propagates: there is nothing to shut down yet.
// Pass `body` as a named object, never as a lambda written inside a co_await
// expression: g++ 12 destroys such a lambda temporary twice.
template <typename T>
struct TaskResult;
template <typename T>
struct TaskResult<QCoro::Task<T>> {
    using type = T;
};

template <typename Connection, typename Body>
auto runOnConnection(QCoro::Task<Connection> open, Body body)
    -> QCoro::Task<typename TaskResult<std::invoke_result_t<Body &, Connection &>>::type>;

template <typename Response, typename Request>
QCoro::Task<Response> BackendChannel::unary(QString methodPath, Request request, CallOptions options)
{
    static_assert(std::is_base_of_v<google::protobuf::Message, Request>);
    static_assert(std::is_base_of_v<google::protobuf::Message, Response>);
    auto messages = std::make_shared<std::pair<Request, Response>>(std::move(request), Response());
    // A named task: g++ 12 destroys temporaries of a co_await operand twice.
    auto call = exchange(std::move(methodPath), std::move(options),
                         std::shared_ptr<const google::protobuf::Message>(messages, &messages->first),
                         std::shared_ptr<google::protobuf::Message>(messages, &messages->second));
    co_await std::move(call);
    co_return std::move(messages->second);
}

template <typename Connection, typename Body>
auto runOnConnection(QCoro::Task<Connection> open, Body body)
    -> QCoro::Task<typename TaskResult<std::invoke_result_t<Body &, Connection &>>::type>
{
    using Result = typename TaskResult<std::invoke_result_t<Body &, Connection &>>::type;
    Connection connection = co_await std::move(open);
    Outcome<Result> outcome = co_await outcomeOf<Result>(body(connection));
    co_await shutdownBackendConnection(connection);
    co_return outcome.take();
}

} // namespace tavin
