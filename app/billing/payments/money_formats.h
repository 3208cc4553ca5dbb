#pragma once

// Amounts travel as decimal rouble texts. Both functions accept any text and
// never fail; callers append " ₽" themselves.

#include <QString>

namespace tavin {

// The canonical machine form: trimmed, "," read as ".", cut toward zero after
// the second decimal, "." and exactly two decimals, no grouping. A text that
// is not a number (or whose integer part exceeds 30 digits) gives "0.00".
QString normalizeMoneyAmount(const QString &text);

// The display form: digits grouped by three with spaces, "," and two decimals
// ("1 234,50").
QString formatRubles(const QString &text);

} // namespace tavin
