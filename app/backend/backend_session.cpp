// The session side of BackendApi: lazy token loading, the shared token
// refresh and clearing the session. No line here is logged: tokens appear
// only in the session, in secure storage and in the authorization header.

#include "backend/backend_api.h"

#include "settings/secure_values.h"

#include <array>

namespace tavin {

namespace {

constexpr std::array<const char *, 6> kFatalRefreshTexts{
    "account_device_revoked",   "account_device_not_found",      "user_not_found",
    "refresh token is invalid", "refresh token replay detected", "refresh_token is required"};

constexpr std::array<const char *, 3> kRevokedDeviceCodes{"account_device_revoked", "account_device_not_found",
                                                          "user_not_found"};

std::optional<QString> nonEmpty(const std::string &value)
{
    if (value.empty())
        return std::nullopt;
    return QString::fromStdString(value);
}

const QString kAccessTokenKey = QString::fromLatin1(secure_keys::accessToken);
const QString kRefreshTokenKey = QString::fromLatin1(secure_keys::refreshToken);
const QString kUserIdKey = QString::fromLatin1(secure_keys::userId);

} // namespace

QCoro::Task<std::optional<QString>> BackendApi::readStoredAccessToken() { return m_store->read(kAccessTokenKey, true); }

QCoro::Task<std::optional<QString>> BackendApi::readStoredRefreshToken()
{
    return m_store->read(kRefreshTokenKey, true);
}

QCoro::Task<std::optional<QString>> BackendApi::readStoredUserId() { return m_store->read(kUserIdKey, true); }

QCoro::Task<> BackendApi::ensureTokensLoaded()
{
    // A read assigns only when nothing was issued or cleared since the load
    // began: after a sign-out mid-load, a later key may still be read before
    // its delete lands, and must not bring the old session back.
    const quint64 generation = m_sessionGeneration;
    if (!m_accessToken) {
        auto value = co_await readStoredAccessToken();
        if (!m_accessToken && generation == m_sessionGeneration)
            m_accessToken = std::move(value);
    }
    if (!m_refreshToken && generation == m_sessionGeneration) {
        auto value = co_await readStoredRefreshToken();
        if (!m_refreshToken && generation == m_sessionGeneration)
            m_refreshToken = std::move(value);
    }
    if (!m_userId && generation == m_sessionGeneration) {
        auto value = co_await readStoredUserId();
        if (!m_userId && generation == m_sessionGeneration)
            m_userId = std::move(value);
    }
}

QCoro::Task<> BackendApi::clearSession()
{
    m_accessToken.reset();
    m_refreshToken.reset();
    m_userId.reset();
    ++m_sessionGeneration;
    co_await m_store->write(kAccessTokenKey, std::nullopt);
    co_await m_store->write(kUserIdKey, std::nullopt);
    co_await m_store->write(kRefreshTokenKey, std::nullopt);
}

QCoro::Task<> BackendApi::writeSession(std::optional<QString> accessToken, std::optional<QString> userId,
                                       std::optional<QString> refreshToken, quint64 generation)
{
    // Stop as soon as the session was replaced or cleared: a later writer owns the keys.
    if (generation != m_sessionGeneration)
        co_return;
    co_await m_store->write(kAccessTokenKey, accessToken);
    if (generation != m_sessionGeneration)
        co_return;
    co_await m_store->write(kUserIdKey, userId);
    // No refresh token to store means the stored one stays: writing none would delete it.
    if (!refreshToken || generation != m_sessionGeneration)
        co_return;
    co_await m_store->write(kRefreshTokenKey, refreshToken);
}

QCoro::Task<> BackendApi::storeAuthResponseTokens(const usermanager::AuthenticateResponse &response)
{
    if (!response.success() || response.access_token().empty())
        co_return;
    const auto accessToken = nonEmpty(response.access_token());
    const auto refreshToken = nonEmpty(response.refresh_token());
    const auto userId = nonEmpty(response.user_id());
    // What "stays" must be what is stored, or an empty user id would delete the stored one.
    co_await ensureTokensLoaded();
    const quint64 generation = ++m_sessionGeneration;
    m_accessToken = accessToken;
    if (refreshToken)
        m_refreshToken = refreshToken;
    if (userId)
        m_userId = userId;
    co_await writeSession(m_accessToken, m_userId, refreshToken, generation);
}

QCoro::Task<bool> BackendApi::refreshSingleFlight(std::chrono::milliseconds deadline)
{
    // The slot is emptied before the waiters resume, so a call refused
    // afterwards starts a new refresh.
    const SingleFlight<bool>::Factory refresh = [this, deadline]() { return refreshTokens(deadline); };
    co_return co_await m_refresh.run(refresh);
}

QCoro::Task<bool> BackendApi::refreshTokens(std::chrono::milliseconds deadline)
{
    co_await ensureTokensLoaded();
    if (!m_refreshToken || m_refreshToken->isEmpty())
        co_return false;
    const QString refreshToken = *m_refreshToken;
    const quint64 generation = m_sessionGeneration;

    auto channel = co_await openUserManagerConnection();
    const std::function<QCoro::Task<bool>()> exchange = [&]() -> QCoro::Task<bool> {
        const ClientDeviceIdentity device = co_await loadDeviceIdentity();
        usermanager::RefreshTokenRequest request;
        request.set_refresh_token(refreshToken.toStdString());
        request.set_client_device_id(device.clientDeviceId.toStdString());
        // Client metadata only and no version gate: the refresh must not recurse.
        auto response = co_await channel->unary<usermanager::RefreshTokenResponse>(
            userManagerMethodPath("RefreshToken"), std::move(request), clientMetadataCallOptions(deadline));
        co_return co_await applyRefreshResponse(std::move(response), generation);
    };
    Outcome<bool> outcome = co_await outcomeOf(exchange());

    if (outcome.failure) {
        bool refused = false;
        bool fatal = false;
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const GrpcStatusError &status) {
            refused = status.code() == 16 || status.code() == 3;
            fatal = refused && isFatalRefreshError(status);
        } catch (...) {
        }
        if (refused) {
            if (fatal && generation == m_sessionGeneration)
                co_await clearSession();
            outcome = Outcome<bool>{false, nullptr};
        }
    }
    co_await channel->shutdown();
    co_return outcome.take();
}

QCoro::Task<bool> BackendApi::applyRefreshResponse(usermanager::RefreshTokenResponse response, quint64 generation)
{
    if (response.success() && !response.access_token().empty()) {
        // A sign-out or a new sign-in during the refresh wins: the answer is dropped.
        if (generation != m_sessionGeneration)
            co_return true;
        m_accessToken = QString::fromStdString(response.access_token());
        const auto refreshToken = nonEmpty(response.refresh_token());
        if (refreshToken)
            m_refreshToken = refreshToken;
        if (const auto userId = nonEmpty(response.user_id()))
            m_userId = userId;
        co_await writeSession(m_accessToken, m_userId, m_refreshToken, generation);
        co_return true;
    }
    if (isRevokedDeviceCode(QString::fromStdString(response.error_code())) && generation == m_sessionGeneration)
        co_await clearSession();
    co_return false;
}

bool BackendApi::isFatalRefreshError(const GrpcStatusError &error)
{
    const QString text = error.statusMessage().value_or(QString()).trimmed().toLower();
    for (const char *fatal : kFatalRefreshTexts) {
        if (text == QLatin1String(fatal))
            return true;
    }
    return false;
}

bool BackendApi::isRevokedDeviceCode(const QString &code)
{
    const QString trimmed = code.trimmed();
    for (const char *revoked : kRevokedDeviceCodes) {
        if (trimmed == QLatin1String(revoked))
            return true;
    }
    return false;
}

} // namespace tavin
