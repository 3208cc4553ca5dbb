#pragma once

// Scrubs a diagnostics report: values under sensitive keys become
// "<redacted>", every text loses what looks like a secret, an address, a VPN
// link, a Telegram id, a payment payload or a seed phrase. The upload request
// is built from the scrubbed report and refused when its JSON text still
// matches any pattern ("diagnostics.payload_sensitive_data"); a value that
// already reads "<redacted>" is left alone, so the re-scan passes the
// report's own keys. Patterns run on well-formed UTF-16 (a lone surrogate
// becomes U+FFFD: PCRE2 matches nothing in invalid text) in linear forms.

#include "core/json_readers.h"

#include "usermanager.pb.h"

#include <QRegularExpression>
#include <QString>

#include <vector>

namespace tavin {

class DebugReportRedactor {
public:
    static constexpr char kSchema[] = "tavin-debug-report/v1";
    static constexpr char kAppVersion[] = "0.1.0+1";
    // The metadata "source": the user-interface toolkit.
    static constexpr char kSource[] = "qt";

    static bool isSensitiveKey(const QString &key);
    // A lone surrogate becomes U+FFFD first: the rest of the text is still scrubbed.
    static QString redactText(const QString &text);
    static Json redactValue(const Json &value, const QString &key = {});
    // A result that is not an object becomes {"schema": …}.
    static Json redactReport(const Json &report);
    // The text with every lone UTF-16 surrogate replaced by U+FFFD.
    static QString wellFormed(const QString &text);
    // True when any pattern matches anywhere in the text.
    static bool containsSensitiveData(const QString &text);
    // Compact UTF-8 JSON; bytes that are not UTF-8 become U+FFFD (protobuf
    // texts are not checked).
    static std::string compactUtf8(const Json &value);
    // Redacts once more, encodes, re-scans the whole text and builds the
    // request; a match throws DebugReportUploadException
    // ("diagnostics.payload_sensitive_data") and nothing is built.
    static usermanager::UploadDiagnosticReportRequest buildUploadRequest(const Json &report);

    // Compiles a pattern in which `\s` inside a class and `\S` outside one
    // stand for the patterns' white-space set (ECMAScript's, spelled out).
    static QRegularExpression compilePattern(const QString &pattern, bool caseInsensitive);

    struct Pattern {
        QRegularExpression expression;
        QString replacement;
    };
    // The patterns in the order they are applied; built once.
    static const std::vector<Pattern> &patterns();
};

} // namespace tavin
