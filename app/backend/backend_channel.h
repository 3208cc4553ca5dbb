#pragma once

#include "backend/backend_endpoint.h"
#include "backend/call_options.h"
#include "backend/grpc_log_bridge.h"
#include "core/app_exception.h"
#include "core/async.h"

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <grpcpp/support/client_interceptor.h>

#include <google/protobuf/message.h>

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavin {

// TLS with the system's trusted roots: no client certificate, no pinned or
// added certificates, nothing that accepts a certificate failing verification.
QCoro::Task<std::shared_ptr<grpc::ChannelCredentials>> backendChannelCredentials();

// The settings of every backend channel, written out because grpc's defaults
// differ from what the backend expects.
grpc::ChannelArguments backendChannelArguments(const QString &host);

// The one interceptor of every backend client: it passes each call through
// unchanged and holds no state.
class BackendCallInterceptor : public grpc::experimental::Interceptor {
public:
    void Intercept(grpc::experimental::InterceptorBatchMethods *methods) override { methods->Proceed(); }
};

class BackendCallInterceptorFactory : public grpc::experimental::ClientInterceptorFactoryInterface {
public:
    grpc::experimental::Interceptor *CreateClientInterceptor(grpc::experimental::ClientRpcInfo *info) override;
};

// The interceptor list every channel is created with (grpc takes ownership,
// so each channel gets its own copy of the list).
std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> clientInterceptors();

// One TLS channel for one backend operation: opened for it, used by its call
// (and the one retry of an authorised call), shut down when it ends. Never
// shared or reused. Lives on the Qt thread: calls complete there.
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

    const BackendEndpoint &endpoint() const { return m_endpoint; }
    std::shared_ptr<grpc::Channel> grpcChannel() const { return m_channel; }

private:
    std::shared_ptr<grpc::Channel> m_channel;
    BackendEndpoint m_endpoint;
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

namespace detail {

// Throws StateError when `methodPath` is not a method of the compiled
// services or its messages are not Request and Response.
void checkMethodTypes(const QString &methodPath, const google::protobuf::Descriptor *request,
                      const google::protobuf::Descriptor *response);

void applyToContext(grpc::ClientContext &context, const CallMetadata &metadata,
                    std::chrono::system_clock::time_point deadline);

GrpcStatusError statusErrorOf(const grpc::Status &status);

// Shared between the awaiting coroutine (Qt thread) and grpc's completion
// callback (grpc thread). Only the Qt thread holds it once the call is done,
// so the context, and with it the channel reference, dies on the Qt thread.
template <typename Request, typename Response>
struct UnaryCallState {
    grpc::ClientContext context;
    Request request;
    Response response;
    grpc::Status status;
    std::coroutine_handle<> waiter;
};

// Hands a completed call to the Qt thread and resumes its coroutine there.
void resumeOnQtThread(std::shared_ptr<void> keepAlive, std::coroutine_handle<> waiter);

template <typename Request, typename Response>
struct UnaryCallAwaiter {
    std::shared_ptr<grpc::Channel> channel;
    std::string methodPath;
    std::shared_ptr<UnaryCallState<Request, Response>> state;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->waiter = handle;
        grpc::TemplatedGenericStub<Request, Response> stub(channel);
        auto raw = state.get();
        stub.UnaryCall(&raw->context, methodPath, grpc::StubOptions(), &raw->request, &raw->response,
                       [keep = state](grpc::Status status) mutable {
                           keep->status = std::move(status);
                           auto waiter = keep->waiter;
                           // Moved out so grpc's copy of this callback no longer owns the state.
                           resumeOnQtThread(std::move(keep), waiter);
                       });
    }
    void await_resume() const noexcept {}
};

} // namespace detail

template <typename Response, typename Request>
QCoro::Task<Response> BackendChannel::unary(QString methodPath, Request request, CallOptions options)
{
    static_assert(std::is_base_of_v<google::protobuf::Message, Request>);
    static_assert(std::is_base_of_v<google::protobuf::Message, Response>);
    if (!m_channel)
        throw StateError(QStringLiteral("The backend channel has been shut down"));
    detail::checkMethodTypes(methodPath, Request::descriptor(), Response::descriptor());
    const auto deadline = std::chrono::system_clock::now() + options.deadline;

    const CallMetadata metadata = co_await resolveCallMetadata(std::move(options), methodPath);
    if (!m_channel)
        throw StateError(QStringLiteral("The backend channel has been shut down"));

    auto state = std::make_shared<detail::UnaryCallState<Request, Response>>();
    state->request = std::move(request);
    detail::applyToContext(state->context, metadata, deadline);
    {
        GrpcLogRedaction redaction(metadata);
        // A named awaiter: g++ 12 destroys temporaries of a co_await operand twice.
        detail::UnaryCallAwaiter<Request, Response> awaiter{m_channel, methodPath.toStdString(), state};
        co_await awaiter;
    }
    if (!state->status.ok())
        throw detail::statusErrorOf(state->status);
    co_return std::move(state->response);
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
