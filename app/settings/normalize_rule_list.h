#pragma once

#include <QString>
#include <QStringList>

namespace tavin {

// The key two rule texts share when they are equal ignoring case: the Unicode
// case fold ("ς", "σ" and "Σ" give one key). Every rule list dedupes on it.
QString ruleFoldKey(const QString &text);

// Each item trimmed, empty items dropped, and of items equal ignoring case
// (ruleFoldKey) only the first kept in its own spelling; order of first occurrences kept.
QStringList normalizeRuleList(const QStringList &items);

// normalizeRuleList of the concatenation.
QStringList mergeRuleLists(const QStringList &first, const QStringList &second);

} // namespace tavin
