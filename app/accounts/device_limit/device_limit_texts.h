#pragma once

// Texts of the device-limit dialog.

#include "settings/shared_texts.h"

namespace tavin {

namespace device_limit_texts {
extern const Tr4 dlTitle, dlUnknownDevice, dlConfirm;
inline constexpr const Tr4 &dlCancel = shared_texts::cancel;
inline constexpr const Tr4 &dlFailed = shared_texts::couldNotUpdateDevices;
} // namespace device_limit_texts

// "This account includes 3 devices. ..." (the number always in digits).
QString deviceLimitBodyText(const AppLocalizations &l, int effectiveLimit);

} // namespace tavin
