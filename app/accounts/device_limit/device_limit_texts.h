#pragma once

// Texts of the device-limit dialog.

#include "settings/texts.h"

namespace tavin {

namespace device_limit_texts {
extern const Tr4 dlTitle, dlUnknownDevice, dlCancel, dlConfirm, dlFailed;
} // namespace device_limit_texts

// "This account includes 3 devices. ..." (the number always in digits).
QString deviceLimitBodyText(const AppLocalizations &l, int effectiveLimit);

} // namespace tavin
