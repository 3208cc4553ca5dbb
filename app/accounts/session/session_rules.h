#pragma once

// The rules by which the session reads backend answers and failures. Pure
// functions; the clock is passed in.

#include "usermanager.pb.h"

#include <QString>

#include <cstdint>
#include <exception>

namespace tavin {

// A gRPC failure with status 16 or 7 whose message (trimmed, lower case)
// says the device, the user or the refresh token is gone.
bool isForcedSignOutError(std::exception_ptr error);

// The code of an unsuccessful answer: its trimmed errorCode, else the code
// the backend's message names, else the empty text.
QString responseFailureCode(const QString &errorCode, const QString &message);
// backendErrorCodeOf applied to a plain text (empty when it names none).
QString backendErrorCodeOfText(const QString &text);

bool isForcedSignOutCode(const QString &errorCode, const QString &message);
bool isSubscriptionMissingCode(const QString &errorCode, const QString &message);

bool selfInfoHasActiveSubscription(const usermanager::GetSelfInfoResponse &selfInfo, std::int64_t nowSeconds);
bool meHasActiveSubscription(const usermanager::GetMeResponse &profile, std::int64_t nowSeconds);

// The placeholder address of the build, compared in lower case.
QString placeholderEmail();
bool isPlaceholderIdentity(const QString &text);
// The first of login and e-mail, trimmed, that is neither empty nor the placeholder.
QString accountLoginOrEmail(const usermanager::GetMeResponse &profile);

// The sign-in text of an unsuccessful answer in the current language.
QString signInErrorText(const QString &errorCode, const QString &message);
// The text of a refused device change (a removal): the code's own text from
// the sign-in tables, else "Could not update devices. Try again.", never the
// sign-in fallback.
QString devicesErrorText(const QString &errorCode, const QString &message);

// Texts of transient failures handed to the session's transient error.
QString noInternetText();
QString timeoutText();

} // namespace tavin
