/*
 * Checks how a caught failure turns into a message, and how that message, or else the gRPC status,
 * turns into a backend error code. Each failure travels as a std::exception_ptr, so status errors
 * and application exceptions go through the same functions. The last test feeds codes and texts
 * straight to the helpers that spot version gates and look a message up.
 */
#include "backend/backend_error_codes.h"

#include "core/app_exception.h"
#include "common/grpc_status_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tavin;
using tavin::test::grpcStatusError;

// Blanks are trimmed and known leading prefixes removed: AppException("Bad state: inner") gives
// "inner". A status error without a message gives an empty string, not the name of its status.
TEST(BackendErrorCodes, MessageOfAnError)
{
    struct Case {
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {grpcStatusError(5, QString("  user not found ")), "user not found"},
        {grpcStatusError(16), ""},
        {std::make_exception_ptr(AppException(" promo code is invalid ")), "promo code is invalid"},
        {std::make_exception_ptr(FormatException("bad link")), "bad link"},
        {std::make_exception_ptr(StateError("deposit not found")), "deposit not found"},
        // "Exception: " goes only as a leading prefix: names that end in it stay whole.
        {std::make_exception_ptr(TypedException("TimeoutException", "late")), "TimeoutException: late"},
        {std::make_exception_ptr(AppException("Bad state: inner")), "inner"},
        {std::make_exception_ptr(std::runtime_error("plain")), "plain"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(backendErrorMessageOf(c.error), c.text) << c.text.toStdString();
}

// The message is tried before the status: status 13 with "  Insufficient Funds " gives
// insufficient_funds, while status 5 without a message has no code at all.
TEST(BackendErrorCodes, CodeOfAnError)
{
    struct Case {
        std::exception_ptr error;
        std::optional<QString> code;
    } cases[] = {
        // Message table: whole text, any case, blanks around, whatever the status.
        {grpcStatusError(13, QString("  Insufficient Funds ")), "insufficient_funds"},
        {grpcStatusError(5, QString("bad creds")), "invalid_credentials"},
        {grpcStatusError(5, QString("server not found")), "xray_server_not_found"},
        {grpcStatusError(5, QString("insufficient funds on the card")), std::nullopt},
        // Status fallback.
        {grpcStatusError(16), "unauthorized"},
        {grpcStatusError(7, QString("nope")), "unauthorized"},
        {grpcStatusError(3, QString("OK")), "validation_failed"},
        {grpcStatusError(3, QString("   ")), "validation_failed"},
        {grpcStatusError(5), std::nullopt},
        // Version-gate search inside longer texts; blocked wins over update.
        {grpcStatusError(9, QString("Please CLIENT_UPDATE_REQUIRED now")), "client_update_required"},
        {grpcStatusError(9, QString("client_update_required, client_version_blocked")), "client_version_blocked"},
        // Application errors go by their text only.
        {std::make_exception_ptr(AppException("promo code is invalid")), "promo_code_invalid"},
        {std::make_exception_ptr(StateError("deposit not found")), "deposit_not_found"},
        {std::make_exception_ptr(AppException("something else")), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(backendErrorCodeOf(c.error), c.code) << textFormOf(c.error).toStdString();
}

TEST(BackendErrorCodes, VersionGateDetection)
{
    EXPECT_TRUE(isClientVersionGateError("client_version_blocked", ""));
    EXPECT_TRUE(isClientVersionGateError(" client_update_required ", ""));
    // The code argument is trimmed but compared with its case, while the text in the next check is
    // searched ignoring case.
    EXPECT_FALSE(isClientVersionGateError("CLIENT_VERSION_BLOCKED", ""));
    EXPECT_TRUE(isClientVersionGateError("", "Feature Client_Capability_Disabled here"));
    EXPECT_FALSE(isClientVersionGateError("insufficient_funds", "insufficient funds"));
    // Rank decides between two codes, not place: here the winner stands first in the text, in the
    // blocked row of CodeOfAnError it stands last.
    EXPECT_EQ(versionGateCodeInText("x client_capability_disabled client_update_required"),
              QString("client_capability_disabled"));
    // An "ok" message has no code, so status 3 with "OK" above falls through to validation_failed.
    EXPECT_EQ(backendErrorCodeForMessage("ok"), std::nullopt);
    EXPECT_EQ(backendErrorCodeForMessage(" OK "), std::nullopt);
}
