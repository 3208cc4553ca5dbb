#include "backend/backend_channel.h"

#include "backend/grpc_channel_settings.h"
#include "backend/grpc_log_bridge.h"

#include <grpc/grpc.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/impl/codegen/proto_utils.h>

#include <google/protobuf/descriptor.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <climits>
#include <coroutine>

namespace tavin {

QCoro::Task<std::shared_ptr<grpc::ChannelCredentials>> backendChannelCredentials()
{
    // Empty root certificates select grpc's default roots: the system store
    // (GRPC_DEFAULT_SSL_ROOTS_FILE_PATH replaces it, which is how tests trust
    // their own CA).
    grpc::SslCredentialsOptions options;
    co_return grpc::SslCredentials(options);
}

grpc::ChannelArguments backendChannelArguments(const QString &host)
{
    grpc::ChannelArguments args;
    // The authority sent in HTTP/2 and checked against the certificate: the bare host.
    args.SetString(GRPC_ARG_DEFAULT_AUTHORITY, host.toStdString());
    // Without a channel-local pool, channels to one target share one TCP connection.
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // Idle timeout 300 s.
    args.SetInt(GRPC_ARG_CLIENT_IDLE_TIMEOUT_MS, 300 * 1000);
    // Reconnect back-off: first delay 1 s, growing by grpc's fixed factor 1.6
    // with a jitter of 0.2, never above 120 s. (grpc's "min reconnect
    // backoff" is really the connect-attempt time limit; it keeps its default.)
    args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 1000);
    args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 120 * 1000);
    // No keep-alive pings; a ping that is sent anyway waits 20 s for its
    // answer; no pings while no call is active.
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, INT_MAX);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 20 * 1000);
    args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 0);
    // The connection lifetime of 3000 s needs no setting: a channel and its
    // one connection end with the operation that opened them. The user agent
    // stays grpc's own.
    return args;
}

grpc::experimental::Interceptor *
BackendCallInterceptorFactory::CreateClientInterceptor(grpc::experimental::ClientRpcInfo *)
{
    return new BackendCallInterceptor();
}

std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> clientInterceptors()
{
    std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> list;
    list.push_back(std::make_unique<BackendCallInterceptorFactory>());
    return list;
}

namespace {

void applyToContext(grpc::ClientContext &context, const CallMetadata &metadata,
                    std::chrono::system_clock::time_point deadline)
{
    context.set_deadline(deadline);
    for (const auto &[name, value] : metadata.entries())
        context.AddMetadata(name.toStdString(), value.toStdString());
}

GrpcStatusError statusErrorOf(const grpc::Status &status)
{
    const std::string &message = status.error_message();
    return GrpcStatusError(int(status.error_code()),
                           message.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(message)));
}

// Throws StateError when `methodPath` is not a method of the compiled
// services or its messages are not the method's request and response.
void checkMethodTypes(const QString &methodPath, const google::protobuf::Descriptor *request,
                      const google::protobuf::Descriptor *response)
{
    // "/package.Service/Method" -> "package.Service.Method"
    const QStringList parts = methodPath.split(QLatin1Char('/'));
    const google::protobuf::MethodDescriptor *method = nullptr;
    if (parts.size() == 3 && parts[0].isEmpty()) {
        method = google::protobuf::DescriptorPool::generated_pool()->FindMethodByName(
            (parts[1] + QLatin1Char('.') + parts[2]).toStdString());
    }
    if (!method)
        throw StateError(QStringLiteral("Unknown backend method %1").arg(methodPath));
    if (method->input_type() != request || method->output_type() != response)
        throw StateError(QStringLiteral("Wrong message types for backend method %1").arg(methodPath));
}

// Hands a completed call to the Qt thread and resumes its coroutine there.
void resumeOnQtThread(std::shared_ptr<void> keepAlive, std::coroutine_handle<> waiter)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [keepAlive = std::move(keepAlive), waiter]() mutable {
            // The coroutine holds the call state itself; dropping this
            // reference first lets the call's context, and with it the
            // channel, die as soon as the coroutine is done with them.
            keepAlive.reset();
            waiter.resume();
        },
        Qt::QueuedConnection);
}

// Shared between the awaiting coroutine (Qt thread) and grpc's completion
// callback (grpc thread). Only the Qt thread holds it once the call is done,
// so the context, and with it the channel reference, dies on the Qt thread.
struct UnaryCallState {
    grpc::ClientContext context;
    std::shared_ptr<const google::protobuf::Message> request;
    std::shared_ptr<google::protobuf::Message> response;
    grpc::Status status;
    std::coroutine_handle<> waiter;
};

// Messages go through grpc's protobuf serialisation like a generated stub's.
using MessageStub = grpc::TemplatedGenericStub<google::protobuf::Message, google::protobuf::Message>;

struct UnaryCallAwaiter {
    std::shared_ptr<grpc::Channel> channel;
    std::string methodPath;
    std::shared_ptr<UnaryCallState> state;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->waiter = handle;
        MessageStub stub(channel);
        auto raw = state.get();
        stub.UnaryCall(&raw->context, methodPath, grpc::StubOptions(), raw->request.get(), raw->response.get(),
                       [keep = state](grpc::Status status) mutable {
                           keep->status = std::move(status);
                           auto waiter = keep->waiter;
                           // Moved out so grpc's copy of this callback no longer owns the state.
                           resumeOnQtThread(std::move(keep), waiter);
                       });
    }
    void await_resume() const noexcept {}
};

// Channels being opened or alive: each belongs to one operation in flight.
std::atomic<int> g_channelsInUse{0};

} // namespace

BackendChannel::InUse::InUse() { ++g_channelsInUse; }
BackendChannel::InUse::~InUse() { --g_channelsInUse; }

BackendChannel::BackendChannel(std::shared_ptr<grpc::Channel> channel, BackendEndpoint endpoint)
    : m_channel(std::move(channel)), m_endpoint(std::move(endpoint))
{
}

BackendChannel::~BackendChannel() = default;

int BackendChannel::channelsInUse() { return g_channelsInUse; }

QCoro::Task<std::shared_ptr<BackendChannel>> BackendChannel::open(BackendEndpoint endpoint)
{
    const InUse opening;
    installGrpcLogBridge();
    auto credentials = co_await backendChannelCredentials();
    auto channel = grpc::experimental::CreateCustomChannelWithInterceptors(
        endpoint.target(), credentials, backendChannelArguments(endpoint.host), clientInterceptors());
    co_return std::make_shared<BackendChannel>(std::move(channel), std::move(endpoint));
}

QCoro::Task<> BackendChannel::shutdown()
{
    // Calls hold their own reference only until they complete on this
    // thread, so dropping ours here destroys the channel and closes its
    // connection.
    m_channel.reset();
    co_return;
}

QCoro::Task<> BackendChannel::exchange(QString methodPath, CallOptions options,
                                       std::shared_ptr<const google::protobuf::Message> request,
                                       std::shared_ptr<google::protobuf::Message> response)
{
    if (!m_channel)
        throw StateError(QStringLiteral("The backend channel has been shut down"));
    checkMethodTypes(methodPath, request->GetDescriptor(), response->GetDescriptor());
    const auto deadline = std::chrono::system_clock::now() + options.deadline;

    const CallMetadata metadata = co_await resolveCallMetadata(std::move(options), methodPath);
    if (!m_channel)
        throw StateError(QStringLiteral("The backend channel has been shut down"));

    auto state = std::make_shared<UnaryCallState>();
    state->request = std::move(request);
    state->response = std::move(response);
    applyToContext(state->context, metadata, deadline);
    {
        GrpcLogRedaction redaction(metadata);
        // A named awaiter: g++ 12 destroys temporaries of a co_await operand twice.
        UnaryCallAwaiter awaiter{m_channel, methodPath.toStdString(), state};
        co_await awaiter;
    }
    if (!state->status.ok())
        throw statusErrorOf(state->status);
}

} // namespace tavin
