// Server selection and the probe engine over scripted outside operations:
// catalogue maps, stored records, target choice, contexts, cancellation and
// the matrix's JSON form against a golden file.

#include "common/log_capture.h"
#include "common/qt_printers.h"
#include "common/run_sync.h"

#include "support/report/diagnostic_probe_service.h"
#include "support/report/diagnostic_server_map.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "settings/settings_store.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// Drives server selection and the probe matrix against a scripted outside world. World supplies
// the catalogue, the stored record, DNS, TCP, HTTP, the egress lookup and the VPN state as
// lambdas, and logs most of the calls in order. The fixture first brings the shared settings store
// to a known state; a test then fills World, builds a service from it and runs the tasks to their
// end with runSync. Results are judged by the returned values and by that call log. JSON is mostly
// compared as dumped text, so the order of keys counts as well.
Json parse(const char *text) { return Json::parse(text); }

// An empty host or url and a port of 0 leave that field unset, so a target can be described by its
// URL alone, as the ftp one below is.
usermanager::DiagnosticProbeTarget target(const std::string &id, const std::string &host, int port,
                                          const std::string &url = {}, bool capable = true)
{
    usermanager::DiagnosticProbeTarget t;
    t.set_id(id);
    t.set_kind("edge");
    if (!host.empty())
        t.set_host(host);
    if (port)
        t.set_port(port);
    if (!url.empty())
        t.set_url(url);
    t.set_diagnostic_capable(capable);
    return t;
}

// Scripted outside world; records what the engine asked for.
struct World {
    // Calls in the order they were made, such as "dns h", "tcp h:443" or "head <url> 1500".
    // Reading the stored record or the VPN state leaves no entry.
    QStringList calls;
    QList<Json> servers;
    // While null, the list in servers is returned; once set, each load throws it instead.
    std::exception_ptr catalogueFailure;
    std::optional<DiagnosticServerCandidate> stored;
    bool vpnRunning = false;
    // Read by the closures that check() returns. Nothing here sets it back to false.
    bool cancelled = false;
    // Cancels while this host is being looked up.
    QString cancelDuringLookupOf;

    // The lambdas hold this World by pointer and read its fields when they are called. It must
    // therefore outlive the service, and a test may change the fields between two runs of the same
    // service.
    DiagnosticProbeOperations operations()
    {
        DiagnosticProbeOperations ops;
        ops.loadServers = [this]() -> QCoro::Task<QList<Json>> {
            calls << "servers";
            // The load is logged before it fails. Thrown inside the coroutine, the exception
            // reaches whoever awaits the task.
            if (catalogueFailure)
                std::rethrow_exception(catalogueFailure);
            co_return QList<Json>(servers); // a member would be moved from
        };
        ops.readLastSuccessfulServer = [this]() -> QCoro::Task<std::optional<DiagnosticServerCandidate>> {
            // Copied for the same reason: SelectionRules edits the record and uses it again for a
            // later selection.
            co_return std::optional<DiagnosticServerCandidate>(stored);
        };
        ops.lookupHost = [this](QString host) -> QCoro::Task<QHostInfo> {
            calls << "dns " + host;
            // The flag flips while the engine is waiting for this lookup, and the lookup still
            // succeeds. A run can then stop only because the engine checks for cancellation again
            // afterwards.
            if (host == cancelDuringLookupOf) {
                // A coroutine lambda reaches its capture through the closure object, so the
                // operations must stay alive across this suspension; the next line still uses
                // this.
                co_await delay(20ms);
                cancelled = true;
            }
            QHostInfo info;
            // An address from a block reserved for documentation. The QHostInfo keeps its default
            // state of no error, so the lookup counts as a success.
            info.setAddresses({QHostAddress(QStringLiteral("192.0.2.1"))});
            co_return info;
        };
        ops.measureTcpConnect = [this](QString host, int port,
                                       std::chrono::milliseconds) -> QCoro::Task<TcpConnectResult> {
            calls << QStringLiteral("tcp %1:%2").arg(host).arg(port);
            // Each connect succeeds with the same fixed value, so no real socket timing enters the
            // results.
            co_return TcpConnectResult::connectedAfter(3);
        };
        ops.sendHeadRequest = [this](QUrl url, std::chrono::milliseconds timeout) -> QCoro::Task<HttpStatusResponse> {
            // Logs the URL as the engine hands it over, after its own trimming and stripping, with
            // the timeout in milliseconds. That is how both become visible to a test.
            calls << QStringLiteral("head %1 %2").arg(url.toString()).arg(timeout.count());
            co_return HttpStatusResponse{204};
        };
        ops.lookupEgressIdentity = [this](QString, std::chrono::milliseconds) -> QCoro::Task<EgressIdentityResult> {
            calls << "egress";
            co_return EgressIdentityResult{true, "http_status", "unknown", "2xx"};
        };
        // A plain function rather than a task; it gives the present value at each call, so
        // flipping the field affects the next matrix run.
        ops.vpnRunning = [this]() { return vpnRunning; };
        return ops;
    }

    // Each call gives a new service with its own copy of the operations, all of them tied to this
    // one World.
    DiagnosticProbeService service()
    {
        DiagnosticProbeOptions options;
        options.operations = operations();
        // The engine looks this host up before the hosts of the manifest, which the cancellation
        // test relies on.
        options.backendHost = QStringLiteral("backend.example.test");
        return DiagnosticProbeService(options);
    }

    // Gives the callback that the engine calls between its steps: it does nothing until cancelled
    // is set and throws from then on.
    ThrowIfCancelled check()
    {
        return [this]() {
            if (cancelled)
                throw DebugReportCancelledException();
        };
    }
};

class DiagnosticProbes : public ::testing::Test {
protected:
    // The store is a singleton, so what one test saves would still be there for the next.
    // MatrixMatchesTheGoldenFile saves countries, domains, an app mode and the kill switch, and
    // without this reset the other tests would depend on the order they run in.
    void SetUp() override
    {
        auto &store = SettingsStore::instance();
        runSync(store.saveBypassCountries({}));
        runSync(store.saveBypassDomains({}));
        runSync(store.saveBypassIpRules({}));
        runSync(store.saveExcludedApps({}));
        runSync(store.saveAppBypassMode(QStringLiteral("disabled")));
        runSync(store.saveKillSwitch(false));
    }

    World world;
    // Lives as long as the test, so that messages logged while the service runs can be searched
    // afterwards.
    LogCapture log;
};

// Probes of a context as "probe:status:targetId".
QStringList outline(const DiagnosticContextResult &context)
{
    QStringList out;
    // A probe without a target shows "-" in place of the id, as in "context_capability:skipped:-".
    for (const auto &p : context.probes)
        out << p.probe + ":" + nameOf(p.status) + ":" + p.targetId.value_or("-");
    return out;
}

// Masks every time in a matrix's JSON form.
void maskTimes(Json &value)
{
    // Recurses through objects and arrays to any depth; strings, numbers and null match neither
    // branch and stay as they are.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Only the value is replaced. The key stays, so a time field that appears or vanishes
            // still breaks the comparison.
            if (it.key() == "durationMs" || it.key() == "createdAt")
                it.value() = "<time>";
            else
                maskTimes(it.value());
        }
    } else if (value.is_array()) {
        for (auto &element : value)
            maskTimes(element);
    }
}

} // namespace

// Each row holds one catalogue entry and the report form expected from it. Host and port are
// checked on the candidate itself, because the report form shows them only as endpointPresent.
TEST(DiagnosticServerCandidate, FromServerMap)
{
    struct Case {
        const char *name;
        const char *map;
        const char *report; // toReportJson, or "" for no candidate
        // An empty optional in this or the next field means that the value must be absent, not
        // that it goes unchecked.
        std::optional<QString> host;
        // The text "443" is read as 443, while 0 and "abc" leave the port absent. The host "h" is
        // kept in both of those rows, but an endpoint needs host and port together.
        std::optional<int> port;
    };
    // Ids are trimmed and may be numbers: " 7 " gives "7" and 1 gives "1". The region falls back
    // to the name and then to the code, the country to the code: Frankfurt with "de" gives region
    // Frankfurt and country de, whereas "nl" without a name gives nl for both and also counts as a
    // label.
    const Case cases[] = {
        {"no id", R"({"name":"X"})", "", {}, {}},
        {"blank id", R"({"id":"  "})", "", {}, {}},
        {"capable YES, region from name",
         R"({"id":" 7 ","name":"Frankfurt","code":"de","diagnostic_capable":"YES"})",
         R"({"id":"7","code":"de","region":"Frankfurt","country":"de","displayLabelPresent":true,"endpointPresent":false,"diagnosticCapable":true})",
         {},
         {}},
        {"capable 1, region and label from code",
         R"({"id":1,"code":"nl","diagnosticsEnabled":1})",
         R"({"id":"1","code":"nl","region":"nl","country":"nl","displayLabelPresent":true,"endpointPresent":false,"diagnosticCapable":true})",
         {},
         {}},
        {"no and missing flags",
         R"({"id":"a","diagnostic_capable":"no","region":"r","country":"c"})",
         R"({"id":"a","region":"r","country":"c","displayLabelPresent":false,"endpointPresent":false,"diagnosticCapable":false})",
         {},
         {}},
        {"boolean false first wins",
         R"({"id":"a","diagnosticCapable":false,"diagnosticsEnabled":true})",
         R"({"id":"a","displayLabelPresent":false,"endpointPresent":false,"diagnosticCapable":false})",
         {},
         {}},
        {"config address and port", R"({"id":"a","config":{"address":" 198.51.100.4 ","port":8443}})",
         R"({"id":"a","displayLabelPresent":false,"endpointPresent":true,"diagnosticCapable":false})",
         QStringLiteral("198.51.100.4"), 8443},
        {"second outbound tagged proxy",
         R"({"id":"a","config":{"outbounds":[{"tag":"direct"},{"tag":"proxy","settings":{"vnext":[{"address":"  edge.example.test ","port":"443"}]}}]}})",
         R"({"id":"a","displayLabelPresent":false,"endpointPresent":true,"diagnosticCapable":false})",
         QStringLiteral("edge.example.test"), 443},
        {"port 0 gives no endpoint",
         R"({"id":"a","config":{"outbounds":[{"tag":"proxy","settings":{"vnext":[{"address":"h","port":0}]}}]}})",
         R"({"id":"a","displayLabelPresent":false,"endpointPresent":false,"diagnosticCapable":false})",
         QStringLiteral("h"),
         {}},
        {"port abc gives no endpoint",
         R"({"id":"a","config":{"outbounds":[{"tag":"proxy","settings":{"vnext":[{"address":"h","port":"abc"}]}}]}})",
         R"({"id":"a","displayLabelPresent":false,"endpointPresent":false,"diagnosticCapable":false})",
         QStringLiteral("h"),
         {}},
        // Only an entry with an address counts: its port goes with it.
        {"port of a proxy entry without an address is passed over",
         R"({"id":"a","config":{"outbounds":[{"tag":"proxy","settings":{"vnext":[{"address":" ","port":1111}]}},)"
         R"({"tag":"proxy","settings":{"vnext":[{"address":"h2","port":2222}]}}]}})",
         R"({"id":"a","displayLabelPresent":false,"endpointPresent":true,"diagnosticCapable":false})",
         QStringLiteral("h2"), 2222},
        {"a lone port without an address gives no endpoint",
         R"({"id":"a","config":{"outbounds":[{"tag":"proxy","settings":{"vnext":[{"port":1111}]}}]}})",
         R"({"id":"a","displayLabelPresent":false,"endpointPresent":false,"diagnosticCapable":false})",
         {},
         {}},
        {"config not an object",
         R"({"id":"a","config":"address=h"})",
         R"({"id":"a","displayLabelPresent":false,"endpointPresent":false,"diagnosticCapable":false})",
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto candidate = diagnosticCandidateOfServerMap(parse(c.map));
        // An empty report text marks a row whose entry must be turned down; there is no candidate
        // to look into, so the row ends here.
        if (!*c.report) {
            EXPECT_FALSE(candidate);
            continue;
        }
        // Stops before an empty optional is dereferenced. It ends the whole test, so the later
        // rows do not run either.
        ASSERT_TRUE(candidate);
        // The expected text is parsed and dumped again, which evens out spacing but keeps the
        // order of keys significant.
        EXPECT_EQ(candidate->toReportJson().dump(), parse(c.report).dump());
        EXPECT_EQ(candidate->host, c.host);
        EXPECT_EQ(candidate->port, c.port);
        // A catalogue entry knows nothing of earlier connections; that time comes from a stored
        // record.
        EXPECT_FALSE(candidate->lastConnectedAt);
    }
}

TEST(DiagnosticServerCandidate, ReportFormNeverCarriesEndpointOrLabel)
{
    // Starts from the stored form because that is where lastConnectedAt comes in, which the copy
    // has to carry over.
    auto candidate = DiagnosticServerCandidate::fromStoredJson(
        parse(R"({"id":"x","displayLabel":"Home label","lastConnectedAt":"2026-03-04T05:06:07.089Z"})"));
    ASSERT_TRUE(candidate);
    // The label and address are put in on purpose: the copy holds them, yet its report may show
    // them only as true flags. The two nullopt arguments leave values that were absent before
    // absent, so no key appears for them.
    const auto copy = candidate->copyWith(QStringLiteral("de"), std::nullopt, std::nullopt, QStringLiteral("Other"),
                                          QStringLiteral("198.51.100.9"), 443, true);
    EXPECT_EQ(copy.id, "x");
    EXPECT_EQ(copy.lastConnectedAt, candidate->lastConnectedAt);
    EXPECT_EQ(copy.displayLabel, "Other");
    EXPECT_TRUE(copy.hasEndpoint());
    EXPECT_EQ(
        copy.toReportJson().dump(),
        R"({"id":"x","code":"de","displayLabelPresent":true,"endpointPresent":true,"diagnosticCapable":true,"lastConnectedAt":"2026-03-04T05:06:07.089Z"})");
}

// One service is asked four times while World changes beneath it. A stored record comes first,
// then the first capable catalogue server, then no choice at all.
TEST_F(DiagnosticProbes, SelectionRules)
{
    const Json capableWithEndpoint = parse(
        R"({"id":"s2","name":"Paris","code":"fr","diagnostic_capable":true,"config":{"address":"h2","port":443}})");
    // The server that is not capable stands first, so taking the head of the list would give s1
    // instead of s2. The entry without an id yields no candidate and must not upset the choice.
    world.servers = {parse(R"({"id":"s1","name":"Oslo","diagnostic_capable":false})"), capableWithEndpoint,
                     parse(R"({"name":"no id"})")};
    auto service = world.service();

    // No record: the first capable catalogue server.
    auto selection = runSync(service.selectServer());
    EXPECT_EQ(selection.source, "backend_recommended");
    EXPECT_EQ(selection.candidate->id, "s2");
    EXPECT_TRUE(selection.backendServerListReachable);
    EXPECT_EQ(
        selection.reason,
        "No last successful server was stored; selected the first backend-recommended diagnostic-capable server.");

    // A stored record matched by trimmed id: its own texts win, the endpoint and flag are the catalogue's.
    world.stored = DiagnosticServerCandidate{" s2",        QStringLiteral("FR-own"),
                                             std::nullopt, std::nullopt,
                                             std::nullopt, QDateTime::fromSecsSinceEpoch(100, Qt::UTC),
                                             std::nullopt, std::nullopt,
                                             false};
    selection = runSync(service.selectServer());
    EXPECT_EQ(selection.source, "last_successful");
    EXPECT_EQ(selection.reason, "Last successful server metadata matched the current backend server list.")
        << selection.candidate->id.toStdString();
    // The record has a code of its own, which wins over "fr", but no region, so the catalogue's
    // name fills that gap. Its false flag and missing endpoint give way to the catalogue's values.
    EXPECT_EQ(selection.candidate->code, "FR-own");
    EXPECT_EQ(selection.candidate->region, "Paris");
    EXPECT_EQ(selection.candidate->host, "h2");
    EXPECT_TRUE(selection.candidate->diagnosticCapable);

    // A stored record not in the catalogue: chosen unchanged, no endpoint.
    world.stored->id = QStringLiteral("gone");
    // The record's own flag is false and nothing in the catalogue corrects it, yet it is still
    // chosen: being capable is a condition for catalogue servers, not for the last successful one.
    selection = runSync(service.selectServer());
    EXPECT_EQ(selection.source, "last_successful");
    EXPECT_FALSE(selection.candidate->hasEndpoint());
    EXPECT_EQ(selection.reason,
              "Last successful server metadata was present; current backend endpoint details were unavailable.");

    // Nothing capable in a loaded catalogue.
    world.stored.reset();
    // An entry without a flag counts as not capable, so this list loads well and still offers
    // nothing.
    world.servers = {parse(R"({"id":"s1"})")};
    selection = runSync(service.selectServer());
    EXPECT_EQ(selection.source, "none");
    EXPECT_FALSE(selection.candidate);
    EXPECT_EQ(selection.reason, "Backend server list did not contain a diagnostic-capable server.");
}

// A failed load does not escape from selectServer. It becomes a selection without a server, marked
// unreachable, whose reason names the class of the error but not its message.
TEST_F(DiagnosticProbes, CatalogueFailureIsTheReasonAndIsLogged)
{
    // 14 is the gRPC status code UNAVAILABLE.
    world.catalogueFailure = std::make_exception_ptr(GrpcStatusError(14, QStringLiteral("unavailable")));
    auto service = world.service();
    const auto selection = runSync(service.selectServer());
    EXPECT_EQ(selection.source, "none");
    EXPECT_FALSE(selection.backendServerListReachable);
    EXPECT_EQ(selection.reason, "Backend server list could not be loaded safely (GrpcError).");
    EXPECT_TRUE(log.any("⚠️ Diagnostic backend server list load failed: GrpcError "));
}

TEST(DiagnosticProbeService, ErrorClassesAndStatusClasses)
{
    // The auto parameter keeps the concrete type, because make_exception_ptr copies by static
    // type; passing through a base class would slice the error and lose its class.
    auto of = [](auto error) { return DiagnosticProbeService::errorClass(std::make_exception_ptr(error)); };
    EXPECT_EQ(of(ProbeSocketError("refused")), "network_unreachable");
    EXPECT_EQ(of(ProbeTlsHandshakeError("bad")), "tls_handshake_failed");
    EXPECT_EQ(of(TimeoutException()), "timeout");
    EXPECT_EQ(of(ProbeHttpError("x")), "HttpException");
    EXPECT_EQ(of(FormatException("x")), "FormatException");
    // A standard exception without a class name of its own here falls back to the general
    // "Exception".
    EXPECT_EQ(of(std::runtime_error("x")), "Exception");
    EXPECT_EQ(httpStatusClassOf(404), "4xx");
    // 99 and 100 pin the lower bound: the class is the hundreds digit, as 404 gives "4xx", and
    // below 100 there is none.
    EXPECT_EQ(httpStatusClassOf(99), "unknown");
    EXPECT_EQ(httpStatusClassOf(100), "1xx");
}

TEST(DiagnosticProbeService, ContextAggregation)
{
    using R = DiagnosticProbeResult;
    const auto passed = R::passed("p", Json::object());
    const auto skipped = R::skipped("p", "r");
    const auto failed = R::failed("p", "r");
    // The context itself is left at its default, so the status can come only from the list of
    // probes.
    auto status = [](QList<R> probes) { return DiagnosticContextResult{{}, probes}.status(); };
    // A single failure decides the whole context. Passes beside skips give "mixed", and a list of
    // one kind takes the status of that kind.
    EXPECT_EQ(status({passed, skipped}), "mixed");
    EXPECT_EQ(status({passed, failed, skipped}), "failed");
    EXPECT_EQ(status({skipped}), "skipped");
    EXPECT_EQ(status({passed, passed}), "passed");
    EXPECT_EQ(status({R::noRouting()}), "unsupported");
    EXPECT_EQ(printedForm(DiagnosticProbeStatus::passed), "DiagnosticProbeStatus.passed");
    EXPECT_EQ(printedForm(DiagnosticRouteContext::activeVpn), "DiagnosticRouteContext.activeVpn");
}

TEST_F(DiagnosticProbes, SummaryHidesHostUrlAndMetadataValues)
{
    // The host is repeated inside the URL, along with a path and a query, so a leak through either
    // field would show in the exact comparison below.
    auto t = target("g1", "secret-host.example", 443, "https://secret-host.example/x?k=v");
    t.set_protocol("grpc");
    (*t.mutable_metadata())["zone"] = "private-value";
    (*t.mutable_metadata())["a"] = "b";
    const std::string summary = DiagnosticProbeService::summarizeTarget(t).dump();
    // The keys come out sorted although "zone" was added before "a", since a protobuf map promises
    // no order. Their values stay out, while the port remains visible; timeoutMs is 0 because it
    // was never set.
    EXPECT_EQ(summary,
              R"({"id":"g1","kind":"edge","protocol":"grpc","port":443,"hostPresent":true,"urlPresent":true,)"
              R"("timeoutMs":0,"requiresVpn":false,"diagnosticCapable":true,"metadataKeys":["a","zone"]})");
}

TEST_F(DiagnosticProbes, TargetChoiceLimitsDedupAndVpnRule)
{
    usermanager::GetDiagnosticProbeManifestResponse manifest;
    manifest.set_success(true);
    // Eight capable TCP targets: only six are considered; t1 twice (host in
    // another case) gives one result; t3 needs the VPN.
    for (int i = 0; i < 8; ++i)
        *manifest.add_targets() = target("t" + std::to_string(i), "h" + std::to_string(i) + ".test", 7000 + i);
    *manifest.add_targets() = target("off", "off.test", 1, "https://off.test/", false);
    // Makes the third target a repeat of the second that differs only in the case of its host. It
    // still uses up one of the six places, so t0, t1, t1, t3, t4 and t5 are considered and five
    // results remain.
    manifest.mutable_targets(2)->set_id("t1");
    manifest.mutable_targets(2)->set_host("H1.test");
    manifest.mutable_targets(2)->set_port(7001);
    manifest.mutable_targets(3)->set_requires_vpn(true);
    // HTTP: an ftp url is dropped but counts; the timeout 0 gives 5 s, 1500 stays.
    auto *ftp = manifest.add_targets();
    *ftp = target("ftp", "", 0, "ftp://files.test/x");
    manifest.mutable_targets(0)->set_url(" https://h0.test/p?secret=1#frag ");
    manifest.mutable_targets(0)->set_timeout_ms(1500);

    auto service = world.service();
    const auto matrix = runSync(service.runProbeMatrix(manifest));
    // The contexts are read by position below, so their number is settled first. The first is the
    // direct baseline and the second activeVpn.
    ASSERT_EQ(matrix.contexts.size(), 3);
    const QStringList probes = outline(matrix.contexts[0]);
    EXPECT_EQ(probes.filter("tcp_tls_reachability").size(), 5); // t0,t1,(t1 dup dropped),t3 skipped,t4,t5
    EXPECT_TRUE(probes.contains("tcp_tls_reachability:skipped:t3"));
    // t6 is the seventh target and falls outside the limit.
    EXPECT_FALSE(world.calls.contains("tcp h6.test:7006"));
    // A target that is not capable is left alone altogether: no lookup, connect or request may
    // name its host.
    EXPECT_FALSE(world.calls.filter("off.test").size());
    EXPECT_TRUE(world.calls.contains("head https://h0.test/p 1500"));
    // Only t0 has a usable https URL; the ftp one must not be requested.
    EXPECT_EQ(world.calls.filter("head ").size(), 1);
    // DNS: the backend host, then the manifest's hosts, de-duplicated on id and host.
    EXPECT_EQ(world.calls.filter("dns ").first(), "dns backend.example.test");
    // The backend host plus h0, h1, h3, h4 and h5; H1.test repeats h1.test under the same id and
    // adds nothing.
    EXPECT_EQ(probes.filter("dns_resolution").size(), 1 + 5);
    // The VPN is not running in this first pass, so activeVpn has nothing to probe.
    EXPECT_EQ(matrix.contexts[1].status(), "skipped");
    EXPECT_EQ(matrix.contexts[2].status(), "unsupported");

    // While the VPN runs the direct baseline is skipped and t3 is probed in activeVpn.
    world.vpnRunning = true;
    world.calls.clear();
    const auto running = runSync(service.runProbeMatrix(manifest));
    // A context that cannot run shrinks to this one result instead of listing a skip for each
    // target.
    EXPECT_EQ(outline(running.contexts[0]), QStringList{"context_capability:skipped:-"});
    EXPECT_TRUE(outline(running.contexts[1]).contains("tcp_tls_reachability:passed:t3"));
}

TEST_F(DiagnosticProbes, BypassRulesDecideTheBypassProbe)
{
    DiagnosticSettingsSnapshot snapshot;
    snapshot.appRoutingMode = QStringLiteral("vpnOnlySelected");
    // The app routing mode alone does not count as a bypass rule here; the single country below is
    // what changes the result.
    EXPECT_EQ(DiagnosticProbeService::configuredBypassBehavior(snapshot).status, DiagnosticProbeStatus::passed);
    snapshot.bypassCountries = {"ru"};
    const auto result = DiagnosticProbeService::configuredBypassBehavior(snapshot);
    EXPECT_EQ(result.status, DiagnosticProbeStatus::skipped);
    EXPECT_EQ(result.details["bypassCountriesCount"], 1);
}

TEST_F(DiagnosticProbes, CancelDuringALookupStopsBeforeTheNextProbe)
{
    usermanager::GetDiagnosticProbeManifestResponse manifest;
    manifest.set_success(true);
    *manifest.add_targets() = target("m", "manifest.test", 443, "https://manifest.test/");
    // This is the first name looked up, so the cancellation lands in the earliest probe of the
    // run.
    world.cancelDuringLookupOf = QStringLiteral("backend.example.test");
    auto service = world.service();
    // The cancellation has to leave the matrix run as an exception and not be recorded as one more
    // failed probe.
    EXPECT_THROW(runSync(service.runProbeMatrix(manifest, world.check())), DebugReportCancelledException);
    // The exact log shows that nothing follows the cancelled lookup, not even the manifest's own
    // host. The outer parentheses are needed because the macro would split its arguments at the
    // comma inside the braces.
    EXPECT_EQ(world.calls, (QStringList{"servers", "dns backend.example.test"}));
}

TEST_F(DiagnosticProbes, MatrixMatchesTheGoldenFile)
{
    // These values differ from what SetUp leaves, so the golden form is taken with settings that
    // hold rules.
    auto &store = SettingsStore::instance();
    runSync(store.saveBypassCountries({"us", "de"}));
    runSync(store.saveBypassDomains({"example.org"}));
    runSync(store.saveAppBypassMode(QStringLiteral("bypassSelected")));
    runSync(store.saveKillSwitch(true));
    world.servers = {parse(
        R"({"id":"s9","name":"Riga","code":"lv","diagnostic_capable":true,"config":{"address":"edge.test","port":443}})")};
    usermanager::GetDiagnosticProbeManifestResponse manifest;
    manifest.set_success(true);
    auto *grpc = manifest.add_targets();
    *grpc = target("api", "api.test", 443, "https://api.test/health");
    grpc->set_protocol("grpc");
    // The VPN is off in this test, so the golden form also covers a target that cannot be probed
    // directly.
    grpc->set_requires_vpn(true);

    auto service = world.service();
    Json json = runSync(service.runProbeMatrix(manifest)).toJson();
    // Durations and the creation time differ on each run, so they must be masked before the form
    // is either written or compared.
    maskTimes(json);
    QFile golden(QStringLiteral(TAVIN_SUPPORT_FIXTURES "/probe_matrix.golden.json"));
    // With this variable set, the present result is written first and the comparison below reads
    // the same file back, so such a run shows no difference from the earlier golden form.
    if (qEnvironmentVariableIsSet("TAVIN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(QByteArray::fromStdString(json.dump(2) + "\n"));
        // A QFile that is already open cannot be opened again, so it has to be closed before the
        // read below.
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The file is parsed and dumped again, so its layout does not matter, but the values and the
    // order of keys do.
    EXPECT_EQ(json.dump(2), Json::parse(golden.readAll().toStdString()).dump(2));
}
