#pragma once

// How a failed connect is told: conflict and subscription tests on the
// error's text, and the status text it maps to.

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
