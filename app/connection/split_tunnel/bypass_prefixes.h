#pragma once

// The IPv4 prefixes the network helper routes outside the tunnel: the
// service's own addresses, the chosen countries' tables, the user's IP rules
// and the addresses of the user's bypass domains.

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavin {

// "10.1.2.3/8" -> "10.0.0.0/8", "192.168.1.7" -> "192.168.1.7/32"; none for
// anything that is not a strict decimal IPv4 address with a length of 0–32.
std::optional<QString> normalizeBypassCidr(const QString &text);

// The host a bypass domain rule names, or the empty text for rules that name
// no single host ("regexp:", wildcards inside, paths, blanks).
QString domainRuleToHost(const QString &rule);

// The built-in tables of "ru", "ir" and "cn", in this order, for the codes the
// set holds (exact, lower-case). Rows are as stored: normalise before use.
QStringList countryBypassCidrs(const QSet<QString> &countries);
// One table, as stored.
QStringList countryTable(const QString &code);

// The IPv4 addresses of a host, each with "/32"; an IPv4 literal without a
// lookup. Resolution failures are logged and give an empty list.
QCoro::Task<QStringList> resolveBypassHost(QString host);

// The service's fixed prefix and the addresses of its own host names.
QCoro::Task<QStringList> serviceHostPrefixes();

// Where the user's choices come from (settings and quick-service presets).
class BypassRuleSource {
public:
    virtual ~BypassRuleSource() = default;
    virtual QCoro::Task<QSet<QString>> readBypassCountries() = 0;
    virtual QCoro::Task<QStringList> loadBypassDomains() = 0;
    virtual QCoro::Task<QStringList> loadBypassIpRules() = 0;
};

// The sorted (plain text order), duplicate-free prefix list; never fails.
QCoro::Task<QStringList> buildBypassPrefixes(BypassRuleSource &source);

} // namespace tavin
