#pragma once

// Secrets and install identifiers live in secure storage. Older versions kept
// the session tokens in the plain preferences; reading them with `migrate`
// moves such a plain copy into secure storage.

#include <QString>

#include <QCoroTask>

#include <optional>

namespace tavin {

namespace secure_keys {
inline constexpr char accessToken[] = "grpc_access_token";
inline constexpr char refreshToken[] = "grpc_refresh_token";
inline constexpr char userId[] = "grpc_user_id";
inline constexpr char clientVersionRolloutHash[] = "client_version_rollout_hash";
inline constexpr char accountDeviceClientId[] = "account_device_client_id";
} // namespace secure_keys

// Stores the trimmed value; none or a blank value deletes the key. Either way
// a plain preference of the same key is removed.
QCoro::Task<> writeSecureValue(QString key, std::optional<QString> value);

// The value in secure storage. With `migrate`, a missing or empty secure value
// is taken from the plain preference of the same key (copied unchanged into
// secure storage when not empty), and the plain key is removed in every case.
QCoro::Task<std::optional<QString>> readSecureValue(QString key, bool migrate = false);

QCoro::Task<> removePlainPreference(QString key);

QCoro::Task<> saveRefreshToken(std::optional<QString> refreshToken);
// The access token first, then the user id.
QCoro::Task<> saveAccessTokenAndUserId(std::optional<QString> accessToken, std::optional<QString> userId);

} // namespace tavin
