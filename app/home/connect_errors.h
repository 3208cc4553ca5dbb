#pragma once

// How a failed connect is told: the subscription test by the refusal's code
// (by its text only when it has none), the conflict test, and the status text
// a failure maps to.

#include "settings/app_localizations.h"

#include <QString>

#include <exception>

namespace tavin {

bool isVpnConflictError(std::exception_ptr error);
bool isSubscriptionRequiredError(std::exception_ptr error, const AppLocalizations &l);
// The error's text without a leading "Bad state:" and blanks, trimmed.
QString stripBadStatePrefix(std::exception_ptr error);
QString connectErrorText(std::exception_ptr error, const AppLocalizations &l);

} // namespace tavin
