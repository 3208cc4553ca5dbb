#include "connection/split_tunnel/bypass_rules.h"

#include "connection/split_tunnel/bypass_prefixes.h"

#include <QRegularExpression>

namespace tavin {

bool isValidDomainRule(const QString &rule)
{
    static const QRegularExpression host(QStringLiteral(
        R"(^(?:\*\.)?[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+$)"));
    QString text = rule.trimmed();
    if (text.startsWith(u"geosite:"))
        return text.size() > 8;
    if (text.startsWith(u"regexp:"))
        return text.size() > 7;
    if (text.startsWith(u"domain:"))
        text = text.mid(7);
    else if (text.startsWith(u"full:"))
        text = text.mid(5);
    return host.match(text).hasMatch();
}

bool isValidIpRule(const QString &rule)
{
    const QString text = rule.trimmed();
    if (text.startsWith(u"geoip:"))
        return text.size() > 6;
    // The same strict decimal form the bypass routes are built from, so a
    // saved rule is never silently dropped later.
    return normalizeBypassCidr(text).has_value();
}

} // namespace tavin
