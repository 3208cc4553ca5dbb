#pragma once

// Reduces any failure of a backend call, or any error that reaches a feature,
// to one application error code: a lower-case snake-case text such as
// "insufficient_funds". All functions are pure.

#include <QString>

#include <exception>
#include <optional>

namespace tavin {

// The text of an error: a gRPC status error gives its status message (empty
// when it has none); any other error its printed text without the leading
// "Exception: ", then without "FormatException: " and "Bad state: "; trimmed.
QString backendErrorMessageOf(std::exception_ptr error);

// The backend's message table: the trimmed, lower-cased text compared exactly
// with the known failure messages. Empty text and "ok" give none.
std::optional<QString> backendErrorCodeForMessage(const QString &text);

// The first version-gate code that the lower-cased text contains, in the
// order client_version_blocked, client_capability_disabled, client_update_required.
std::optional<QString> versionGateCodeInText(const QString &text);

// The whole mapping: message table, then a version-gate code inside the text,
// then the gRPC status fallback (3 -> validation_failed, 7 and 16 -> unauthorized).
std::optional<QString> backendErrorCodeOf(std::exception_ptr error);

// Whether a response's code and message together name a version-gate error:
// the trimmed code equals a version-gate code exactly, or the lower-cased
// message contains one.
bool isClientVersionGateError(const QString &code, const QString &message);

// A gRPC status error with code 16 (UNAUTHENTICATED).
bool isUnauthenticatedError(std::exception_ptr error);

} // namespace tavin
