#pragma once

#include "backend/backend_channel.h"
#include "backend/backend_endpoint.h"
#include "backend/call_options.h"
#include "backend/client_identity.h"
#include "backend/secure_value_store.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tavin {

// The backend facade: opens the per-call channels and writes the headers of
// every call. It holds the session's access token for the Bearer header.
class BackendApi {
public:
    // The process-wide instance, for the build's endpoint and secure storage.
    static BackendApi &instance();

    explicit BackendApi(BackendEndpoint endpoint = defaultBackendEndpoint(),
                        std::shared_ptr<SecureValueStore> store = defaultSecureValueStore());
    BackendApi(const BackendApi &) = delete;
    BackendApi &operator=(const BackendApi &) = delete;

    const BackendEndpoint &endpoint() const { return m_endpoint; }
    ClientIdentityProvider &clientIdentityProvider() { return m_identityProvider; }

    // A new channel to the backend for one operation; the caller shuts it down.
    QCoro::Task<std::shared_ptr<BackendChannel>> openChannel() const;

    // The nine x-tavin-* client headers (the method path is not used).
    QCoro::Task<> writeClientMetadata(CallMetadata &metadata, QString methodPath);
    // "authorization: Bearer <token>" when the session holds a non-empty access
    // token; a missing or empty one is read from secure storage first.
    QCoro::Task<> writeBearerMetadata(CallMetadata &metadata, QString methodPath);

    std::vector<MetadataProvider> clientMetadataProviders();
    // The Bearer provider first, then the client metadata provider.
    std::vector<MetadataProvider> authorizedMetadataProviders();
    CallOptions clientMetadataCallOptions(std::chrono::milliseconds deadline);
    CallOptions authorizedCallOptions(std::chrono::milliseconds deadline);

    const std::optional<QString> &accessToken() const { return m_accessToken; }
    void setAccessToken(std::optional<QString> token) { m_accessToken = std::move(token); }
    QCoro::Task<std::optional<QString>> readStoredAccessToken();

private:
    BackendEndpoint m_endpoint;
    std::shared_ptr<SecureValueStore> m_store;
    ClientIdentityProvider m_identityProvider;
    std::optional<QString> m_accessToken;
};

} // namespace tavin
