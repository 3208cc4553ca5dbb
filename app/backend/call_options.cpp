/*
 * Builds the options of a call and turns them into its final headers. Later sources win: a
 * provider, or the metadata given to withMetadata, can replace a header set earlier.
 */
#include "backend/call_options.h"

namespace tavin {

CallOptions CallOptions::plain(std::chrono::milliseconds deadline)
{
    CallOptions options;
    options.deadline = deadline;
    return options;
}

CallOptions CallOptions::localeOnly(const QString &locale, std::chrono::milliseconds deadline)
{
    CallOptions options = plain(deadline);
    options.metadata.set(QStringLiteral("x-locale"), locale);
    return options;
}

CallOptions CallOptions::withMetadata(const CallMetadata &extra) const
{
    CallOptions copy = *this;
    copy.metadata.merge(extra);
    return copy;
}

// The parameters are taken by value so that they live in the coroutine frame while providers are
// awaited.
QCoro::Task<CallMetadata> resolveCallMetadata(CallOptions options, QString methodPath)
{
    CallMetadata metadata = options.metadata;
    for (const auto &provider : options.providers)
        co_await provider(metadata, methodPath);
    // Validation comes last so that it also covers what the providers added.
    validateCallMetadata(metadata);
    co_return metadata;
}

} // namespace tavin
