#pragma once

#include <QStringList>

namespace tavin {

// Each item trimmed, empty items dropped, and of items equal ignoring case
// only the first kept in its own spelling; order of first occurrences kept.
QStringList normalizeRuleList(const QStringList &items);

// normalizeRuleList of the concatenation.
QStringList mergeRuleLists(const QStringList &first, const QStringList &second);

} // namespace tavin
