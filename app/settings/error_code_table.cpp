/*
 * Finds the text of an error code by scanning rows in order, optionally after another lookup, so
 * that tables can be chained.
 */
#include "settings/error_code_table.h"

namespace tavin {

std::optional<QString> lookupErrorCode(const ErrorCodeRows &rows, const AppLocalizations &l10n, const QString &code)
{
    // A code repeated in a later row is never reached: the earlier text stands.
    for (const auto &row : rows) {
        for (const char *rowCode : row.codes) {
            if (code == QLatin1String(rowCode))
                return row.text(l10n);
        }
    }
    return std::nullopt;
}

std::optional<QString> lookupErrorCodeAfter(std::optional<QString> (*first)(const AppLocalizations &, const QString &),
                                            const ErrorCodeRows &rows, const AppLocalizations &l10n,
                                            const QString &code)
{
    if (auto text = first(l10n, code))
        return text;
    return lookupErrorCode(rows, l10n, code);
}

} // namespace tavin
