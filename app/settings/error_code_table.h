#pragma once

// Rows of a feature's error-code table: the codes that share one text.

#include "settings/texts.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace tavin {

struct ErrorCodeRow {
    std::vector<const char *> codes;
    Tr4 text;
};
using ErrorCodeRows = std::vector<ErrorCodeRow>;

// The text of the first row that names the code (compared exactly), or none.
std::optional<QString> lookupErrorCode(const ErrorCodeRows &rows, const AppLocalizations &l10n, const QString &code);
// The text `first` gives the code, else the text of the rows.
std::optional<QString> lookupErrorCodeAfter(std::optional<QString> (*first)(const AppLocalizations &, const QString &),
                                            const ErrorCodeRows &rows, const AppLocalizations &l10n,
                                            const QString &code);

} // namespace tavin
