#pragma once

// The one way out of the application to a link: parse, check the scheme
// against an allow-list, and hand the link to the desktop's default handler
// for its scheme through GIO (no shell, no in-application web view). A
// refused link, or one without a handler, counts as not opened.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <functional>

namespace tavin {

// https, http, mailto, tg.
const QStringList &defaultLinkSchemes();
// Payment pages: https and tg only.
const QStringList &paymentLinkSchemes();

// Trims and parses the text; text that is no absolute link gives false.
QCoro::Task<bool> openUrlExternally(QString url);
QCoro::Task<bool> openUriExternally(QUrl uri, QStringList allowedSchemes = defaultLinkSchemes());

// Whether the link may be handed out: absolute, an allowed scheme, and for
// web links a host.
bool isLaunchableLink(const QUrl &uri, const QStringList &allowedSchemes = defaultLinkSchemes());

// A link as logs may show it: scheme and host only ("https://pay.example"),
// never its path, query or fragment, which may carry tokens.
QString linkForLog(const QString &link);

// Replaces the final launch step (GIO's default handler) for tests of other
// modules; the checks above still apply. An empty function restores GIO.
using ExternalLauncher = std::function<bool(const QString &encodedUri)>;
void setExternalLauncher(ExternalLauncher launcher);

} // namespace tavin
