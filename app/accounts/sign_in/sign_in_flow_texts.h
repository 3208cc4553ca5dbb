#pragma once

// The texts of the Telegram sheet, the device-limit dialog, the recovery
// phrase panels and the backup password dialog as QML reads them:
// SignInTexts.flows, a map keyed by the rows' names, rebuilt per language.

#include "settings/texts.h"

#include <QVariantMap>

namespace tavin {

// Every flow text in the given language, keyed by its name.
QVariantMap signInFlowTextMap(const AppLocalizations &l);

} // namespace tavin
