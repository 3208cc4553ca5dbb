// GIO first: its headers use "signals" as an identifier, which Qt defines as a macro.
#include <gio/gio.h>

#include "settings/link_launcher.h"

#include "core/logger.h"

namespace tavin {

namespace {

// A static inside the function is built on first use, so a launcher can be set even while other
// globals are still being initialised. Returning a reference lets setExternalLauncher overwrite
// the object that openUriExternally reads.
ExternalLauncher &launcherSlot()
{
    static ExternalLauncher launcher;
    return launcher;
}

bool launchWithGio(const QString &encodedUri)
{
    GError *error = nullptr;
    // The named array owns the bytes constData points to, so it must live until the GIO call
    // returns.
    const QByteArray uri = encodedUri.toUtf8();
    const gboolean launched = g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error);
    if (!launched) {
        // The link itself may carry tokens in its query: log only the scheme.
        logLine(QStringLiteral("⚠️ Could not open a %1 link: %2")
                    .arg(QUrl(encodedUri).scheme(),
                         error ? QString::fromUtf8(error->message) : QStringLiteral("no handler")));
    }
    // The GError belongs to this function once set; its message was already copied into the log
    // text.
    if (error)
        g_error_free(error);
    return launched;
}

} // namespace

const QStringList &defaultLinkSchemes()
{
    static const QStringList schemes{QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("mailto"),
                                     QStringLiteral("tg")};
    return schemes;
}

const QStringList &paymentLinkSchemes()
{
    static const QStringList schemes{QStringLiteral("https"), QStringLiteral("tg")};
    return schemes;
}

bool isLaunchableLink(const QUrl &uri, const QStringList &allowedSchemes)
{
    if (!uri.isValid() || uri.isRelative())
        return false;
    const QString scheme = uri.scheme().toLower();
    // The lookup is case-sensitive, so an allow-list entry must be lower case to match.
    if (!allowedSchemes.contains(scheme))
        return false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !uri.host().isEmpty();
    // QUrl puts the mail address in the path, so "mailto:?subject=hi" is refused.
    if (scheme == QLatin1String("mailto"))
        return !uri.path().isEmpty();
    // tg: tg://resolve?domain=..., tg:resolve?...
    return !uri.host().isEmpty() || !uri.path().isEmpty();
}

// Both parameters are taken by value: the coroutine keeps its own copies, whatever becomes of the
// caller's.
QCoro::Task<bool> openUriExternally(QUrl uri, QStringList allowedSchemes)
{
    if (!isLaunchableLink(uri, allowedSchemes))
        co_return false;
    const QString encoded = uri.toString(QUrl::FullyEncoded);
    const ExternalLauncher &launcher = launcherSlot();
    co_return launcher ? launcher(encoded) : launchWithGio(encoded);
}

QCoro::Task<bool> openUrlExternally(QString url)
{
    // Strict parsing turns malformed text into an invalid QUrl instead of repairing it, and
    // isLaunchableLink then refuses it.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    co_return co_await openUriExternally(parsed);
}

void setExternalLauncher(ExternalLauncher launcher) { launcherSlot() = std::move(launcher); }

QString linkForLog(const QString &link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return QStringLiteral("<unreadable link>");
    // A mailto link has no host, so just "mailto:" is logged and the address stays out.
    if (url.host().isEmpty())
        return url.scheme() + u':';
    return url.scheme() + QStringLiteral("://") + url.host();
}

} // namespace tavin
