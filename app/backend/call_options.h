#pragma once

#include "backend/call_metadata.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace tavin {

// Adds headers to a call's metadata; receives the method path
// ("/usermanager.UserManager/GetMe"). Providers run one after the other.
using MetadataProvider = std::function<QCoro::Task<>(CallMetadata &metadata, QString methodPath)>;

// Options of one call: fixed metadata copied first, then the providers in
// order, each awaited before the next; the deadline counts from the start of
// the call.
struct CallOptions {
    CallMetadata metadata;
    std::chrono::milliseconds deadline{10000};
    std::vector<MetadataProvider> providers;

    // No metadata at all, the deadline only.
    static CallOptions plain(std::chrono::milliseconds deadline);
    // The single header "x-locale".
    static CallOptions localeOnly(const QString &locale, std::chrono::milliseconds deadline);

    // A copy with `extra` added to the fixed metadata (providers and deadline kept).
    CallOptions withMetadata(const CallMetadata &extra) const;
};

// The call's headers: fixed metadata, then every provider in order; then
// validated, so a header grpc would refuse fails here (InvalidCallMetadataError).
QCoro::Task<CallMetadata> resolveCallMetadata(CallOptions options, QString methodPath);

} // namespace tavin
