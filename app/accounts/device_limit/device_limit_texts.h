#pragma once

// Texts of the device-limit dialog.

#include "settings/shared_texts.h"

namespace tavin {

namespace device_limit_texts {
inline constexpr Tr4 dlTitle{"Device limit reached", "Достигнут лимит устройств", "已达到设备上限",
                             "بلغت الحد الأقصى للأجهزة"};
inline constexpr Tr4 dlUnknownDevice{"Unknown device", "Неизвестное устройство", "未知设备", "جهاز غير معروف"};
inline constexpr Tr4 dlConfirm{"Remove and continue", "Удалить и продолжить", "移除并继续", "أزِل وتابع"};
inline constexpr const Tr4 &dlCancel = shared_texts::cancel;
inline constexpr const Tr4 &dlFailed = shared_texts::couldNotUpdateDevices;
} // namespace device_limit_texts

// "This account includes 3 devices. ..." in the form the number takes (plural_texts.h).
QString deviceLimitBodyText(const AppLocalizations &l, int effectiveLimit);

} // namespace tavin
