/*
 * Runs four network probes one after another and logs how each went: a name lookup, an HTTPS fetch
 * from the same host, an IPv4 ping and an IPv6 ping. The helpers for the first two report failure
 * by throwing, and verifyConnectivity turns that into a log line, while pingCheck catches its own
 * exceptions. Since each probe is guarded separately, a failed one does not stop those after it.
 */
#include "connection/service/post_connect_checks.h"

#include "connection/helper_bridge/process_runner.h"
#include "connection/net/host_lookup.h"

#include "core/async.h"
#include "core/logger.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavin {

namespace {

// The addresses of `host`; fails with the lookup's error text.
QCoro::Task<QStringList> lookupAddresses(QString host)
{
    const QHostInfo info = co_await lookupHost(host);
    if (info.error() != QHostInfo::NoError)
        throw AppException(info.errorString());
    QStringList addresses;
    for (const QHostAddress &address : info.addresses())
        addresses.append(address.toString());
    co_return addresses;
}

// The limit becomes Qt's transfer timeout, which aborts a request when no data moves for that
// long; it does not cap the total time. An abort arrives as a reply error and is thrown like any
// other.
QCoro::Task<QString> fetchText(QString url, std::chrono::milliseconds limit)
{
    // Lives in the coroutine frame until the function ends, because the reply belongs to the
    // manager and would be destroyed with it.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(int(limit.count()));
    QNetworkReply *reply = manager.get(request);
    auto done = SharedResult<>::create();
    QObject::connect(reply, &QNetworkReply::finished, reply, [done]() { done->complete(); });
    co_await awaitResult(done);
    // Body and error are copied out before the reply is scheduled for deletion, and the throw
    // comes after that, so both outcomes release the reply.
    const QString body = QString::fromUtf8(reply->readAll()).trimmed();
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QString error = reply->errorString();
    reply->deleteLater();
    if (failed)
        throw AppException(error);
    co_return body;
}

// One ping; every outcome is only logged.
QCoro::Task<> pingCheck(QStringList arguments, QString name, QString okLine, bool logOutput, QString errorPrefix)
{
    using namespace std::chrono_literals;
    try {
        const ProcessResult result = co_await withTimeout(ProcessRunner::run(u"ping"_s, arguments), 5s);
        if (result.exitCode == 0) {
            logLine(okLine);
        } else {
            const QString standardError = result.standardError.trimmed();
            // A ping that ran but failed reads, for example, "ICMP failed: exit=1 err=...";
            // errorPrefix is kept for exceptions, where there is no exit code to show.
            logLine(u"⚠️ "_s + name + u" failed: exit="_s + QString::number(result.exitCode) + QLatin1Char(' ')
                    + (standardError.isEmpty() ? QString() : u"err="_s + standardError));
            if (logOutput && !result.standardOutput.trimmed().isEmpty())
                logLine(u"   ping out: "_s + result.standardOutput.trimmed());
        }
    } catch (...) {
        logLine(errorPrefix + textFormOf(std::current_exception()));
    }
}

} // namespace

QCoro::Task<> verifyConnectivity(ConnectivityCheckTargets targets)
{
    using namespace std::chrono_literals;
    logLine(u"🔎 Linux post-connect verification..."_s);

    try {
        const QStringList addresses = co_await withTimeout(lookupAddresses(targets.egressLookupHost), 5s);
        logLine(u"✅ DNS OK: "_s + targets.egressLookupHost + u" -> "_s + addresses.join(u", "_s));
    } catch (...) {
        logLine(u"⚠️ DNS check failed: "_s + textFormOf(std::current_exception()));
    }

    try {
        // With the default host the body is the public address the request came from, so the log
        // line shows where traffic leaves.
        const QString body = co_await fetchText(u"https://"_s + targets.egressLookupHost + QLatin1Char('/'), 5s);
        logLine(u"✅ TCP OK: "_s + targets.egressLookupHost + u" -> "_s + body);
    } catch (...) {
        logLine(u"⚠️ TCP check failed: "_s + textFormOf(std::current_exception()));
    }

    // One echo request with a two-second wait, well inside the five seconds pingCheck allows the
    // process.
    const QStringList ping4{u"-c"_s, u"1"_s, u"-W"_s, u"2"_s, targets.ipv4Resolver};
    const QStringList ping6{u"-6"_s, u"-c"_s, u"1"_s, u"-W"_s, u"2"_s, targets.ipv6Resolver};
    co_await pingCheck(ping4, u"ICMP"_s, u"✅ ICMP OK: ping "_s + targets.ipv4Resolver, true,
                       u"⚠️ ICMP check failed: "_s);
    co_await pingCheck(ping6, u"ICMPv6"_s, u"✅ ICMPv6 OK: ping -6 "_s + targets.ipv6Resolver, false,
                       u"⚠️ ICMPv6 check skipped/failed: "_s);
}

} // namespace tavin
