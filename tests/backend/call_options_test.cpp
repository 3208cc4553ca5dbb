// Call options, header checks and the channel settings.
#include "common/run_sync.h"

#include "backend/call_options.h"
#include "backend/grpc_channel_settings.h"
#include "backend/grpc_log_bridge.h"
#include "core/async.h"

#include <grpc/grpc.h>
#include <grpc/impl/codegen/grpc_types.h>

#include <gtest/gtest.h>

using namespace tavin;
using tavin::test::runSync;

namespace {

// Exercises what goes into a backend call before it is sent: metadata resolved from fixed entries
// and then from coroutine providers, names and values checked, channel arguments read back in
// gRPC's raw form, and log lines redacted. The asynchronous resolver runs under runSync, which
// hands its result or its exception to the test body. The helper here is a provider's body: it
// notes the value it finds under x-a and then overwrites it, so the trace shows both the order of
// the providers and what each one saw.
QCoro::Task<> appendStep(QStringList *trace, QString step, CallMetadata &metadata, QString path)
{
    // The pause lets providers that overlap show up as a wrong trace. The strings are by-value
    // parameters and so live in the coroutine frame across it, while trace and metadata must
    // outlive the task.
    co_await delay(std::chrono::milliseconds(1));
    trace->append(step + QLatin1Char(':') + path + QLatin1Char(':') + metadata.value("x-a").value_or("-"));
    metadata.set(QStringLiteral("x-a"), step);
}

} // namespace

TEST(CallOptions, FixedMetadataThenProvidersInOrder)
{
    QStringList trace;
    CallOptions options = CallOptions::localeOnly(QStringLiteral("ru"), std::chrono::seconds(8));
    options.metadata.set(QStringLiteral("x-a"), QStringLiteral("fixed"));
    for (const char *step : {"one", "two"}) {
        // The lambda is no coroutine; it starts one and returns its task. The captured step points
        // at a string literal, which stays valid for the whole program.
        options.providers.push_back([&trace, step](CallMetadata &m, QString path) {
            return appendStep(&trace, QString::fromLatin1(step), m, std::move(path));
        });
    }
    const CallMetadata metadata = runSync(resolveCallMetadata(options, QStringLiteral("/p/M")));
    // The first provider finds the fixed value and the second finds what the first wrote, so the
    // fixed entries are in place before a provider runs.
    EXPECT_EQ(trace, QStringList({"one:/p/M:fixed", "two:/p/M:one"}));
    // x-a keeps one entry in its first position: fixed, one and two replace each other there.
    const std::vector<CallMetadata::Entry> expected = {{"x-locale", "ru"}, {"x-a", "two"}};
    EXPECT_EQ(metadata.entries(), expected);
    EXPECT_EQ(options.deadline, std::chrono::seconds(8));

    CallMetadata extra;
    extra.set(QStringLiteral("x-traffic-package-id"), QStringLiteral("p1"));
    const CallOptions merged = options.withMetadata(extra);
    // Adding metadata must keep the providers, or the merged call would go out without the entries
    // they write.
    EXPECT_EQ(merged.providers.size(), 2u);
    EXPECT_EQ(merged.metadata.value("x-traffic-package-id"), QStringLiteral("p1"));
    EXPECT_TRUE(CallOptions::plain(std::chrono::seconds(10)).metadata.isEmpty());
}

TEST(CallOptions, HeadersGrpcWouldRefuseFailWithoutTheirValue)
{
    struct Case {
        QString name;
        QString value;
        bool valid;
    };
    // Values fail on a tab, a line feed, non-ASCII text and DEL (0x7f). Names fail on an
    // upper-case letter, a space, no characters at all and the -bin suffix, which gRPC keeps for
    // binary values. An empty value is accepted.
    const std::vector<Case> cases = {
        {"x-tavin-app-name", "tavin-vpn", true},
        {"authorization", "Bearer a.b_c-d~e+f/g=", true},
        {"x-empty", "", true},
        {"x-tab", "a\tb", false},
        {"authorization", "Bearer secret\nInjected: yes", false},
        {"x-locale", QString::fromUtf8("рус"), false},
        {"x-del", QStringLiteral("a\x7f"), false},
        {"X-Upper", "v", false},
        {"", "v", false},
        {"x-bin-bin", "v", false},
        {"x space", "v", false},
    };
    for (const auto &c : cases) {
        CallOptions options;
        // Setting a bad entry does not throw; the check comes when the metadata is resolved.
        options.metadata.set(c.name, c.value);
        SCOPED_TRACE(c.name.toStdString());
        if (c.valid) {
            EXPECT_NO_THROW({ runSync(resolveCallMetadata(options, QString())); });
            continue;
        }
        try {
            runSync(resolveCallMetadata(options, QString()));
            ADD_FAILURE() << "accepted";
        } catch (const InvalidCallMetadataError &error) {
            // The rows with a bad name carry the value v, a letter that may well occur in the
            // message's own words, so they are left out of this search.
            if (!c.value.isEmpty() && c.value != QLatin1String("v")) {
                EXPECT_FALSE(error.message().contains(c.value));
            }
            // Part of a value could appear without the whole, so the token's text is looked for by
            // itself.
            EXPECT_FALSE(error.message().contains(QLatin1String("secret")));
        }
    }
}

TEST(CallOptions, ChannelSettingsAreWrittenOut)
{
    grpc::ChannelArguments arguments = backendChannelArguments(QStringLiteral("api.example.test"));
    grpc_channel_args raw;
    // The raw list points into arguments, which must therefore stay alive and unchanged while raw
    // is read.
    arguments.SetChannelArgs(&raw);
    std::map<std::string, std::string> strings;
    std::map<std::string, int> integers;
    for (size_t i = 0; i < raw.num_args; ++i) {
        const grpc_arg &arg = raw.args[i];
        if (arg.type == GRPC_ARG_STRING)
            strings[arg.key] = arg.value.string;
        else if (arg.type == GRPC_ARG_INTEGER)
            integers[arg.key] = arg.value.integer;
    }
    EXPECT_EQ(strings[GRPC_ARG_DEFAULT_AUTHORITY], "api.example.test");
    EXPECT_EQ(integers[GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL], 1);
    EXPECT_EQ(integers[GRPC_ARG_CLIENT_IDLE_TIMEOUT_MS], 300000);
    EXPECT_EQ(integers[GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS], 1000);
    EXPECT_EQ(integers[GRPC_ARG_MAX_RECONNECT_BACKOFF_MS], 120000);
    // gRPC takes INT_MAX as keepalive pings turned off.
    EXPECT_EQ(integers[GRPC_ARG_KEEPALIVE_TIME_MS], INT_MAX);
    EXPECT_EQ(integers[GRPC_ARG_KEEPALIVE_TIMEOUT_MS], 20000);
    EXPECT_EQ(integers[GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS], 0);
    // The user agent stays the library's own.
    EXPECT_EQ(strings[GRPC_ARG_PRIMARY_USER_AGENT_STRING].rfind("grpc-c++/", 0), 0u);
    // count tells an argument that is absent from one set to 0; indexing the map would insert a 0
    // and hide the difference.
    EXPECT_EQ(integers.count(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS), 0u);
}

TEST(CallOptions, GrpcLogLinesLeaveMetadataValuesOut)
{
    CallMetadata metadata;
    metadata.set(QStringLiteral("authorization"), QStringLiteral("Bearer eyJhbGciOi.secret-token"));
    metadata.set(QStringLiteral("x-tavin-install-rollout-hash"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    metadata.set(QStringLiteral("x-tavin-client-build"), QStringLiteral("5"));
    QString redacted;
    {
        // While this object lives, the values in metadata are removed from log text. The token in
        // the line has no Bearer before it, so it has to be found by its value.
        GrpcLogRedaction redaction(metadata);
        redacted = redactGrpcLogMessage(
            QStringLiteral("key=authorization value=eyJhbGciOi.secret-token hash 0123456789abcdef0123456789abcdef"));
        EXPECT_FALSE(redacted.contains(QLatin1String("secret-token")));
        EXPECT_FALSE(redacted.contains(QLatin1String("0123456789abcdef")));
    }
    EXPECT_TRUE(redacted.contains(QLatin1String("key=authorization")));
    // Bearer tokens of calls no longer in flight are still recognised by form.
    EXPECT_EQ(redactGrpcLogMessage(QStringLiteral("authorization: Bearer abc.def")),
              QStringLiteral("authorization: Bearer [redacted]"));
    // The same hash passes once the redaction object is gone, so its removal above depended on the
    // live metadata and not on its form.
    EXPECT_EQ(redactGrpcLogMessage(QStringLiteral("hash 0123456789abcdef0123456789abcdef")),
              QStringLiteral("hash 0123456789abcdef0123456789abcdef"));
}
