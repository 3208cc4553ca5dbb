/*
 * Cleans rule lists in one pass: a set of case-folded keys decides whether an item is new, while a
 * separate list collects the trimmed originals.
 */
#include "settings/normalize_rule_list.h"

#include <QSet>

namespace tavin {

QString ruleFoldKey(const QString &text) { return text.toCaseFolded(); }

QStringList normalizeRuleList(const QStringList &items)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &item : items) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString folded = ruleFoldKey(trimmed);
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        kept.append(trimmed);
    }
    return kept;
}

// Spellings from the first list win: merging "Example" with "example" keeps "Example".
QStringList mergeRuleLists(const QStringList &first, const QStringList &second)
{
    return normalizeRuleList(first + second);
}

} // namespace tavin
