#pragma once

// How backend channels are made: the credentials, the channel settings and the
// interceptor list. Only the channel's own implementation and its tests use
// these; everything else reaches gRPC through BackendChannel.

#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <grpcpp/support/client_interceptor.h>

#include <QCoroTask>
#include <QString>

#include <memory>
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

} // namespace tavin
