#include "support/report/debug_report_redactor.h"

#include "support/report/debug_report_errors.h"

#include "accounts/telegram/telegram_links.h"

namespace tavin {

namespace {

// The white space of the patterns' syntax (ECMAScript), spelled out: PCRE2
// without Unicode properties knows only the ASCII blanks, and
// UseUnicodePropertiesOption would widen \b and \d as well.
const QString kSpace = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

QString spelled(QString pattern)
{
    pattern.replace(QStringLiteral("\\S"), QStringLiteral("[^") + kSpace + "]");
    pattern.replace(QStringLiteral("\\s"), kSpace);
    return pattern;
}

} // namespace

QRegularExpression DebugReportRedactor::compilePattern(const QString &pattern, bool caseInsensitive)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression expression(spelled(pattern), options);
    expression.optimize();
    Q_ASSERT_X(expression.isValid(), "DebugReportRedactor", qPrintable(expression.errorString()));
    return expression;
}

namespace {

QString telegramHosts()
{
    return QRegularExpression::escape(QString::fromLatin1(kTelegramWebHost)) + "|"
        + QRegularExpression::escape(QString::fromLatin1(kTelegramAlternativeWebHosts[0]));
}

const char *const kSensitiveWords[] = {
    "token",         "secret",      "session",          "cookie",           "api_key",        "apikey",
    "authorization", "password",    "privatekey",       "private_key",      "seed",           "mnemonic",
    "rawconfig",     "raw_config",  "configjson",       "vpnconfig",        "paymentpayload", "payment_payload",
    "telegramid",    "telegram_id", "telegram_user_id", "telegram_chat_id", "email",          "contact",
    "phone"};

} // namespace

const std::vector<DebugReportRedactor::Pattern> &DebugReportRedactor::patterns()
{
    static const std::vector<Pattern> all = [] {
        std::vector<Pattern> out;
        auto add = [&out](const QString &pattern, bool caseInsensitive, const char *replacement) {
            out.push_back({compilePattern(pattern, caseInsensitive), QString::fromLatin1(replacement)});
        };
        // 1. A private-key block, as short as possible.
        add(QStringLiteral("-----BEGIN [A-Z ]*PRIVATE KEY-----(?s:.*?)-----END [A-Z ]*PRIVATE KEY-----"), true,
            "<redacted-private-key>");
        add(QStringLiteral("\\b(?:vmess|vless|trojan|ss)://\\S+"), true, "<redacted-vpn-config>");
        add(QStringLiteral("\\bBearer[\\s]+[A-Za-z0-9._~+/=-]+"), true, "Bearer <redacted-token>");
        // 4. The first run can only end at the dot, so it is possessive, and a
        // failure after it skips the run: a start inside it would fail alike.
        add(QStringLiteral("\\b[A-Za-z0-9_-]{8,}+(*SKIP)\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\b"), false,
            "<redacted-token>");
        add(QStringLiteral("\\b(?:access[_-]?token|refresh[_-]?token|id[_-]?token|auth[_-]?token|token|api[_-]?key|"
                           "client[_-]?secret|secret|session[_-]?(?:id)?|cookie|authorization)[\\s]*[:=][\\s]*[\"']?"
                           "[^\"'\\s,;}]+"),
            true, "<redacted-secret>");
        // 5b. The same names and the password ones in free text: after "_" or
        // "-" (db_password=), with a suffix (secret_key=), a JSON-style quote
        // before the colon ("api_key": "v"). A value already redacted stays,
        // so the upload's re-scan passes the report's own redacted keys.
        add(QStringLiteral("(?<![A-Za-z0-9])(?:access[_-]?token|refresh[_-]?token|id[_-]?token|auth[_-]?token|token|"
                           "api[_-]?key|apikey|client[_-]?secret|secret|password|passwd|passphrase|pwd|"
                           "session[_-]?(?:id)?|cookie|authorization)[A-Za-z0-9_-]{0,24}[\"']?[\\s]*[:=][\\s]*[\"']?"
                           "(?!<redacted)[^\"'\\s,;}]+"),
            true, "<redacted-secret>");
        add(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b"), true, "<redacted-email>");
        add(QStringLiteral("\\b(?:\\d{1,3}\\.){3}\\d{1,3}\\b"), false, "<redacted-ip>");
        // 8a. A compressed IPv6 address with two or more groups after "::"
        // (fe80::1ff:fe23:4567:890a), whole: the next pattern would stop
        // after the first group and leave the tail.
        add(QStringLiteral("(?:(?:[0-9a-f]{1,4}:){1,6}|:)(?::[0-9a-f]{1,4}){2,7}"), true, "<redacted-ip>");
        add(QStringLiteral("(?:(?:[0-9a-f]{1,4}:){7}[0-9a-f]{1,4}|(?:[0-9a-f]{1,4}:){1,7}:[0-9a-f]{0,4}|::1)"), true,
            "<redacted-ip>");
        // 9. One character, then a possessive run up to the first "?" or "#":
        // the same matches as "\S+\S*\?\S+" without its quadratic split.
        add(QStringLiteral("https?://\\S[^\\s?#]*+\\S*\\?\\S+"), true, "<redacted-url-with-query>");
        add(QStringLiteral("\\btg://\\S+"), true, "<redacted-telegram-id>");
        add(QStringLiteral("https?://(?:") + telegramHosts() + QStringLiteral(")/\\S+"), true,
            "<redacted-telegram-id>");
        add(QStringLiteral("\\b(?:telegram|tg)[_-]?(?:user[_-]?)?(?:id|chat(?:[_-]?id)?|username|handle)[\\s]*[:= ]"
                           "[\\s]*[\"']?[@A-Za-z0-9_.-]+"),
            true, "<redacted-telegram-id>");
        add(QStringLiteral("\\b(?:(?:payment|invoice|provider)[_ -]?)?payload[\\s]*[:=][\\s]*[\"']?[^\"'\\s,;}]+"),
            true, "<redacted-payment-payload>");
        add(QStringLiteral("\\b(?:seed|mnemonic)[_ -]?(?:phrase)?[\\s]*[:=][\\s]*[A-Za-z\\s]{20,}"), true,
            "<redacted-seed-phrase>");
        add(QStringLiteral("\\b(?:[a-z]{2,}[\\s]+){11,}[a-z]{2,}\\b"), true, "<redacted-seed-phrase>");
        return out;
    }();
    return all;
}

bool DebugReportRedactor::isSensitiveKey(const QString &key)
{
    const QString folded = key.toLower();
    for (const char *word : kSensitiveWords) {
        if (folded.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QString DebugReportRedactor::wellFormed(const QString &text)
{
    // PCRE2 refuses to match anywhere in a text that is not valid UTF-16.
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString DebugReportRedactor::redactText(const QString &text)
{
    QString out = wellFormed(text);
    for (const Pattern &pattern : patterns())
        out.replace(pattern.expression, pattern.replacement);
    return out;
}

Json DebugReportRedactor::redactValue(const Json &value, const QString &key)
{
    if (isSensitiveKey(key))
        return "<redacted>";
    if (value.is_string())
        return toStd(redactText(fromStd(value.get<std::string>())));
    if (value.is_number() || value.is_boolean() || value.is_null())
        return value;
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(redactValue(element, key));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = redactValue(it.value(), fromStd(it.key()));
        return out;
    }
    // Binary and anything else: its text form, scrubbed.
    return toStd(redactText(fromStd(value.dump(-1, ' ', false, Json::error_handler_t::replace))));
}

Json DebugReportRedactor::redactReport(const Json &report)
{
    Json out = redactValue(report);
    if (!out.is_object())
        return Json{{"schema", kSchema}};
    return out;
}

bool DebugReportRedactor::containsSensitiveData(const QString &text)
{
    const QString checked = wellFormed(text);
    for (const Pattern &pattern : patterns()) {
        if (pattern.expression.match(checked).hasMatch())
            return true;
    }
    return false;
}

std::string DebugReportRedactor::compactUtf8(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

usermanager::UploadDiagnosticReportRequest DebugReportRedactor::buildUploadRequest(const Json &report)
{
    const std::string bytes = compactUtf8(redactReport(report));
    if (containsSensitiveData(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))))
        throw DebugReportUploadException(
            QStringLiteral("Diagnostic report still contains forbidden sensitive data after redaction"),
            QStringLiteral("diagnostics.payload_sensitive_data"));
    usermanager::UploadDiagnosticReportRequest request;
    request.set_report_json(bytes);
    request.set_content_encoding("identity");
    request.set_schema(kSchema);
    request.set_app_version(kAppVersion);
    request.set_platform("linux");
    auto &metadata = *request.mutable_metadata();
    metadata["source"] = kSource;
    metadata["platform"] = "linux";
    metadata["build_mode"] = "release";
    return request;
}

} // namespace tavin
