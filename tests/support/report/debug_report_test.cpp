// The redactor's patterns and value rules, the linear forms of the two
// patterns that backtrack, the upload request's re-scan, and the report
// built from scripted live values without probes.

#include "common/manual_clock.h"
#include "common/qt_printers.h"
#include "common/run_sync.h"

#include "support/report/debug_report_redactor.h"
#include "support/report/debug_report_service.h"

#include "settings/settings_store.h"

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;

namespace {

const QString nbsp = QString(QChar(0x00A0));

struct RedactionCase {
    const char *name;
    QString input;
    QString expected;
};

QString words(int count, const QString &separator = QStringLiteral(" "))
{
    const QStringList pool{"alpha", "Bravo", "charlie", "DELTA", "echo", "foxtrot", "golf",
                           "hotel", "india", "juliet",  "kilo",  "lima", "mike"};
    return pool.mid(0, count).join(separator);
}

const QString hostileUrl = QStringLiteral("https://") + QString(100000, QLatin1Char('a')) + QStringLiteral(" ?x");
const QString hostileToken = QStringLiteral("a-").repeated(50000) + QStringLiteral(" x.y");

const std::vector<RedactionCase> &redactionTable()
{
    static const std::vector<RedactionCase> table = {
        {"token pair before a semicolon", "token=abc123; next", "<redacted-secret>; next"},
        {"authorization header with bearer", "Authorization: Bearer abc.def-123", "<redacted-secret> <redacted-token>"},
        {"bearer after a no-break space", "Bearer" + nbsp + "abcdef", "Bearer <redacted-token>"},
        {"bearer after an ideographic space", QStringLiteral("x Bearer\u3000abcdef"), "x Bearer <redacted-token>"},
        {"session id", "sessionId = 'abc'", "<redacted-secret>'"},
        {"upper-case e-mail", "mail USER.NAME@EXAMPLE.COM now", "mail <redacted-email> now"},
        {"IPv4 address", "from 10.1.2.3 ok", "from <redacted-ip> ok"},
        {"three-part version stays", "version 0.1.0", "version 0.1.0"},
        {"IPv6 loopback and short form", "at ::1 and 2001:db8::7", "at <redacted-ip> and <redacted-ip>"},
        {"twelve words", words(12), "<redacted-seed-phrase>"},
        {"eleven words stay", words(11), words(11)},
        {"twelve words with a comma stay", words(6) + ", " + words(6), words(6) + ", " + words(6)},
        {"twelve words split by no-break spaces", words(12, nbsp), "<redacted-seed-phrase>"},
        {"VLESS link in an error", "failed: vless://id@h.example:443?type=tcp#n rest",
         "failed: <redacted-vpn-config> rest"},
        {"url with a query", "see https://example.com/a?b=1 now", "see <redacted-url-with-query> now"},
        {"url whose path starts with a question mark", "https://x/?a?b", "<redacted-url-with-query>"},
        {"url without a query stays", "https://example.com/a/b", "https://example.com/a/b"},
        {"tg link", "open tg://resolve?domain=bot", "open <redacted-telegram-id>"},
        {"telegram web link", "https://t.me/some_bot", "<redacted-telegram-id>"},
        {"telegram id", "telegram_id: 12345", "<redacted-telegram-id>"},
        {"payment payload", "payment_payload=abc,def", "<redacted-payment-payload>,def"},
        {"seed phrase label", "seed phrase: abandon ability able about", "<redacted-seed-phrase>"},
        {"three dotted runs", "jwt eyJhbGciOi.eyJzdWIiOi.SflKxwRJSM end", "jwt <redacted-token> end"},
        {"private key block", "a -----BEGIN RSA PRIVATE KEY-----\nMII\nxyz\n-----END RSA PRIVATE KEY----- b",
         "a <redacted-private-key> b"},
        // The forms the given patterns let through.
        {"password in free text", "login failed password=hunter2 retry", "login failed <redacted-secret> retry"},
        {"secret with a suffix and a prefix", "SECRET_KEY=abc db_password: p4ss",
         "<redacted-secret> db_<redacted-secret>"},
        {"JSON-style key inside a free-text value", R"(body {"api_key": "k-123", "n": 1})",
         R"(body {"<redacted-secret>", "n": 1})"},
        {"compressed IPv6 with a tail", "peer fe80::1ff:fe23:4567:890a up", "peer <redacted-ip> up"},
        {"leading compressed IPv6", "dns ::ffff:abcd:12 ok", "dns <redacted-ip> ok"},
        {"clock times stay", "at 12:30:45 and 10:00", "at 12:30:45 and 10:00"},
        {"hostile url", hostileUrl, hostileUrl},
        {"hostile dotted runs", hostileToken, hostileToken},
    };
    return table;
}

// All matches of a pattern as (start, length).
QList<std::pair<qsizetype, qsizetype>> matchesOf(const QRegularExpression &expression, const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> out;
    auto it = expression.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out << std::pair{m.capturedStart(), m.capturedLength()};
    }
    return out;
}

class Sources : public DebugReportSources {
public:
    DebugReportLiveValues values;
    DebugReportLiveValues current() const override { return values; }
};

} // namespace

TEST(DebugReportRedactor, RedactionTable)
{
    for (const auto &c : redactionTable()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DebugReportRedactor::redactText(c.input), c.expected);
        EXPECT_EQ(DebugReportRedactor::containsSensitiveData(c.input), c.input != c.expected);
    }
}

// The two linear patterns find exactly what their plain forms find, on the
// table and on shortened hostile inputs (the plain forms are quadratic there).
TEST(DebugReportRedactor, LinearPatternsMatchTheirPlainForms)
{
    const auto &patterns = DebugReportRedactor::patterns();
    const auto plain4 = DebugReportRedactor::compilePattern(
        QStringLiteral("\\b[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\b"), false);
    const auto plain9 = DebugReportRedactor::compilePattern(QStringLiteral("https?://\\S+\\S*\\?\\S+"), true);
    QStringList inputs;
    for (const auto &c : redactionTable()) {
        if (c.input.size() < 10000)
            inputs << c.input;
    }
    inputs << QStringLiteral("https://") + QString(3000, QLatin1Char('a')) + QStringLiteral(" ?x")
           << QStringLiteral("a-").repeated(1500) + QStringLiteral(" x.y") << "https://#x?y"
           << "https://?"
           << "https://a?"
           << "http://a?b https://c?d"
           << "a-bcdefghij.klmnopqr.stuvwxyz-"
           << "abcdefgh.abcdefgh.abcdefg abcdefgh.ijklmnop.qrstuvwx"
           << "x--------.--------.--------"
           << "HTTPS://A.B/c?d";
    for (const QString &input : inputs) {
        SCOPED_TRACE(input.left(60).toStdString());
        EXPECT_EQ(matchesOf(patterns[3].expression, input), matchesOf(plain4, input));
        EXPECT_EQ(matchesOf(patterns[10].expression, input), matchesOf(plain9, input));
    }
}

// A lone surrogate anywhere keeps neither the match nor the check from working.
TEST(DebugReportRedactor, ALoneSurrogateDoesNotTurnRedactionOff)
{
    const QString high(QChar(0xD800)), low(QChar(0xDC00));
    const QString pair = QString::fromUtf16(u"\U0001F600");
    for (const QString &odd : {high, low, low + high}) {
        SCOPED_TRACE(QString::number(odd.at(0).unicode(), 16).toStdString());
        const QString text = odd + "mail a@b.io from 10.1.2.3 token=abc " + pair + odd;
        const QString out = DebugReportRedactor::redactText(text);
        const QString fffd(QChar::ReplacementCharacter);
        const QString marks = QString(fffd).repeated(odd.size());
        EXPECT_EQ(out, marks + "mail <redacted-email> from <redacted-ip> <redacted-secret> " + pair + marks);
        EXPECT_TRUE(DebugReportRedactor::containsSensitiveData(odd + "a@b.io"));
        EXPECT_FALSE(DebugReportRedactor::containsSensitiveData(out));
    }
}

TEST(DebugReportRedactor, LongTextWithSecretsAtStartMiddleAndEnd)
{
    const QString filler = QStringLiteral("x ").repeated(25000);
    const QString text = "token=first " + filler + " mail@example.org " + filler + " 192.168.0.1";
    ASSERT_GT(text.size(), 100000);
    const QString out = DebugReportRedactor::redactText(text);
    EXPECT_TRUE(out.startsWith("<redacted-secret> "));
    EXPECT_TRUE(out.contains(" <redacted-email> "));
    EXPECT_TRUE(out.endsWith(" <redacted-ip>"));
    EXPECT_FALSE(DebugReportRedactor::containsSensitiveData(out));
}

TEST(DebugReportRedactor, ValuesUnderSensitiveKeys)
{
    const Json report = Json::parse(R"({"authToken":{"a":1},"user_email":["x"],"Contact":5,"sessionId":null,
        "notes":["a@b.io","plain",7],"nested":{"deep":{"password":"p","ok":"10.0.0.1"}}})");
    const Json out = DebugReportRedactor::redactReport(report);
    EXPECT_EQ(
        out.dump(),
        R"({"authToken":"<redacted>","user_email":"<redacted>","Contact":"<redacted>","sessionId":"<redacted>",)"
        R"("notes":["<redacted-email>","plain",7],"nested":{"deep":{"password":"<redacted>","ok":"<redacted-ip>"}}})");
    EXPECT_EQ(DebugReportRedactor::redactReport(Json::array({1})).dump(), R"({"schema":"tavin-debug-report/v1"})");
    EXPECT_EQ(DebugReportRedactor::redactReport("text").dump(), R"({"schema":"tavin-debug-report/v1"})");
}

TEST(DebugReportRedactor, UploadRequestAndItsRescan)
{
    // Bytes that are not UTF-8 (protobuf texts are unchecked) do not throw.
    const Json report = Json{{"schema", "tavin-debug-report/v1"}, {"note", std::string("bad \xff byte")}};
    const auto request = DebugReportRedactor::buildUploadRequest(report);
    EXPECT_EQ(request.report_json(), "{\"schema\":\"tavin-debug-report/v1\",\"note\":\"bad \xEF\xBF\xBD byte\"}");
    EXPECT_EQ(request.content_encoding(), "identity");
    EXPECT_EQ(request.schema(), "tavin-debug-report/v1");
    EXPECT_EQ(request.app_version(), "0.1.0+1");
    EXPECT_EQ(request.platform(), "linux");
    EXPECT_EQ(request.metadata().at("source"), "qt");
    EXPECT_EQ(request.metadata().at("build_mode"), "release");

    // A key that itself holds an address survives value redaction; the re-scan refuses it.
    const Json keyed = Json{{"10.0.0.1", true}};
    try {
        DebugReportRedactor::buildUploadRequest(keyed);
        FAIL() << "no refusal";
    } catch (const DebugReportUploadException &e) {
        EXPECT_EQ(e.code(), "diagnostics.payload_sensitive_data");
        EXPECT_EQ(e.textForm(),
                  "DebugReportUploadException(diagnostics.payload_sensitive_data): Diagnostic report still "
                  "contains forbidden sensitive data after redaction");
    }
    EXPECT_EQ(DebugReportUploadException("m", QString()).textForm(), "DebugReportUploadException: m");

    // The report's own redactions pass the re-scan: its keys read
    // "token": "<redacted>" once their values are redacted.
    const Json redacted = DebugReportRedactor::redactReport(
        Json{{"token", "t-1"}, {"authToken", "t-2"}, {"password", "p"}, {"note", "retried"}});
    const auto passed = DebugReportRedactor::buildUploadRequest(redacted);
    EXPECT_NE(passed.report_json().find(R"("authToken":"<redacted>")"), std::string::npos) << passed.report_json();
    EXPECT_FALSE(DebugReportRedactor::containsSensitiveData(QStringLiteral(R"({"token": "<redacted>"})")));
}

TEST(DebugReportService, ReportWithoutProbes)
{
    auto &store = SettingsStore::instance();
    runSync(store.saveBypassCountries({"nl", "de"}));
    runSync(store.saveBypassDomains({"a.example", "b.example"}));
    runSync(store.saveBypassIpRules({"10.0.0.0/8"}));
    runSync(store.saveExcludedApps({}));
    runSync(store.saveAppBypassMode(QStringLiteral("bypassSelected")));

    Sources sources;
    ManualClock clock{
        QDateTime::fromString(QStringLiteral("2026-05-06T07:08:09.250Z"), Qt::ISODateWithMs).toMSecsSinceEpoch()};
    auto &v = sources.values;
    v.authStatus = QStringLiteral("authorized");
    v.identity = QStringLiteral("someone@example.org");
    v.subscriptionId = QStringLiteral("sub-1");
    v.subscriptionExpiresAtUnix = 1800000000;
    v.networkError = QStringLiteral("connect to 203.0.113.5 failed");
    v.autoRenew = true;
    v.paymentFlowState = QStringLiteral("awaitingPayment");
    v.paymentError = QStringLiteral("  ");
    v.vpnRunning = true;
    v.vpnLocationName = QStringLiteral("Germany");
    usermanager::GetClientVersionPolicyResponse policy;
    policy.set_decision(usermanager::CLIENT_VERSION_POLICY_DECISION_SOFT_UPDATE);
    policy.set_reason_code("old build");
    policy.set_update_url(" https://example.com/u ");
    policy.add_features_disabled("payment_v1");
    v.versionPolicy =
        ClientVersionPolicySnapshot(ClientVersionPolicyMode::softUpdate, policy, clock.now().addMSecs(-90500));

    DebugReportServiceOptions options;
    options.sources = &sources;
    options.clock = &clock;
    options.systemLocale = [] { return QStringLiteral("en_US"); };
    DebugReportService service(options);
    const Json report = runSync(service.buildReport());

    QStringList keys;
    for (auto it = report.begin(); it != report.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys,
              (QStringList{"schema", "createdAt", "app", "auth", "payment", "clientVersionPolicy", "settings", "xray",
                           "logs", "probeManifest", "probeMatrix", "macOSNetwork"}));
    EXPECT_EQ(report["createdAt"], "2026-05-06T07:08:09.250Z");
    EXPECT_EQ(report["app"].dump(),
              R"({"version":"0.1.0+1","buildMode":"release","platform":"linux","locale":"en_US"})");
    EXPECT_EQ(report["auth"].dump(),
              R"({"status":"authorized","identityPresent":true,"subscriptionIdPresent":true,)"
              R"("subscriptionExpiresAtUnix":1800000000,"networkError":"connect to <redacted-ip> failed"})");
    EXPECT_EQ(report["payment"].dump(), R"({"accountLoaded":false,"flowState":"awaitingPayment","error":null})");
    EXPECT_EQ(
        report["clientVersionPolicy"].dump(),
        R"({"mode":"softUpdate","decision":"CLIENT_VERSION_POLICY_DECISION_SOFT_UPDATE",)"
        R"("severity":"CLIENT_VERSION_POLICY_SEVERITY_UNSPECIFIED","reasonCode":"old build","latestVersion":"",)"
        R"("latestBuildNumber":0,"minSupportedVersion":"","minSupportedBuildNumber":0,"minSupportedProtocolVersion":0,)"
        R"("featuresDisabledCount":1,"hasUpdateUrl":true,"hasSupportUrl":false,"cacheAgeSeconds":90})");
    EXPECT_EQ(report["settings"].dump(),
              R"({"autoRenew":true,"bypassCountries":["de","nl"],"bypassDomainsCount":2,)"
              R"("bypassIpRulesCount":1,"appRoutingMode":"bypassSelected",)"
              R"("appRoutingPlatform":"linux","appRoutingModeSupported":true,"excludedAppsCount":0})");
    EXPECT_EQ(report["xray"]["running"], true);
    EXPECT_EQ(report["xray"]["selectedServer"], "Germany");
    EXPECT_TRUE(report["probeManifest"].is_null());
    EXPECT_TRUE(report["probeMatrix"].is_null());
    EXPECT_EQ(report["macOSNetwork"].dump(), R"({"supported":false})");
    EXPECT_NO_THROW(DebugReportRedactor::buildUploadRequest(report));

    // No fetch time: null; a fetch time in the future: 0; no response: the empty defaults.
    EXPECT_TRUE(DebugReportService::summarizeVersionPolicy({}, clock.now())["cacheAgeSeconds"].is_null());
    const ClientVersionPolicySnapshot future(ClientVersionPolicyMode::supported, std::nullopt, clock.now().addSecs(30));
    const Json summary = DebugReportService::summarizeVersionPolicy(future, clock.now());
    EXPECT_EQ(summary["cacheAgeSeconds"], 0);
    EXPECT_EQ(summary["decision"], "");
    EXPECT_TRUE(summary["reasonCode"].is_null());
}
