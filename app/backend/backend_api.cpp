// The facade side of BackendApi: channels, the headers of every call and the
// call options built from them.

#include "backend/backend_api.h"

namespace tavin {

BackendApi &BackendApi::instance()
{
    // Built on the first call, with thread-safe initialisation, and kept until the process exits.
    static BackendApi api;
    return api;
}

// The store is copied into m_store before it is moved into the identity provider, because members
// initialise in declaration order; both then share one store. Swapping the two members would leave
// m_store null.
BackendApi::BackendApi(BackendEndpoint endpoint, std::shared_ptr<SecureValueStore> store)
    : m_endpoint(std::move(endpoint)), m_store(store), m_identityProvider(std::move(store))
{
}

QCoro::Task<std::shared_ptr<BackendChannel>> BackendApi::openChannel() const
{
    return BackendChannel::open(m_endpoint);
}

// The unnamed path is there to fit the provider signature. Numbers go out as decimal text and the
// capabilities as one comma-separated value.
QCoro::Task<> BackendApi::writeClientMetadata(CallMetadata &metadata, QString)
{
    const ClientIdentity identity = co_await m_identityProvider.load();
    metadata.set(QStringLiteral("x-tavin-app-name"), identity.appName);
    metadata.set(QStringLiteral("x-tavin-client-platform"), identity.platform);
    metadata.set(QStringLiteral("x-tavin-distribution-channel"), identity.distributionChannel);
    metadata.set(QStringLiteral("x-tavin-client-version"), identity.version);
    metadata.set(QStringLiteral("x-tavin-client-build"), QString::number(identity.buildNumber));
    metadata.set(QStringLiteral("x-tavin-protocol-version"), QString::number(identity.protocolVersion));
    metadata.set(QStringLiteral("x-tavin-xray-config-schema-version"),
                 QString::number(identity.xrayConfigSchemaVersion));
    metadata.set(QStringLiteral("x-tavin-install-rollout-hash"), identity.installRolloutHash);
    metadata.set(QStringLiteral("x-tavin-client-capabilities"), identity.capabilities.join(QLatin1Char(',')));
}

QCoro::Task<> BackendApi::writeBearerMetadata(CallMetadata &metadata, QString)
{
    if (!m_accessToken || m_accessToken->isEmpty()) {
        // Taken before the wait, because other code can change the session while this coroutine is
        // suspended. Without it, a token read before a sign-out could be put back after it.
        const quint64 generation = m_sessionGeneration;
        auto stored = co_await readStoredAccessToken();
        // A sign-in or sign-out while the keychain answered wins over the read.
        if ((!m_accessToken || m_accessToken->isEmpty()) && generation == m_sessionGeneration)
            m_accessToken = std::move(stored);
    }
    // With no token the call still goes out, just without this header; runAuthorized then handles
    // an UNAUTHENTICATED answer by refreshing.
    if (m_accessToken && !m_accessToken->isEmpty())
        metadata.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + *m_accessToken);
}

std::vector<MetadataProvider> BackendApi::clientMetadataProviders()
{
    // The callbacks capture this object, so it must outlive every call that uses them.
    return {[this](CallMetadata &metadata, QString path) { return writeClientMetadata(metadata, std::move(path)); }};
}

std::vector<MetadataProvider> BackendApi::authorizedMetadataProviders()
{
    return {
        [this](CallMetadata &metadata, QString path) { return writeBearerMetadata(metadata, std::move(path)); },
        [this](CallMetadata &metadata, QString path) { return writeClientMetadata(metadata, std::move(path)); },
    };
}

// For calls that need no session, such as sign-in: no Bearer header is added.
CallOptions BackendApi::clientMetadataCallOptions(std::chrono::milliseconds deadline)
{
    CallOptions options = CallOptions::plain(deadline);
    options.providers = clientMetadataProviders();
    return options;
}

CallOptions BackendApi::authorizedCallOptions(std::chrono::milliseconds deadline)
{
    // The options carry callbacks rather than header values, so the token is looked up when the
    // providers run, not here.
    CallOptions options = CallOptions::plain(deadline);
    options.providers = authorizedMetadataProviders();
    return options;
}

} // namespace tavin
