#include "accounts/device_limit/device_limit_texts.h"

namespace tavin {

QString deviceLimitBodyText(const AppLocalizations &l, int effectiveLimit)
{
    // %1: the number of devices, in digits.
    static constexpr Tr4 body{
        "This account includes %1 devices. Remove one old device to continue on this one.",
        "В аккаунт входит устройств: %1. Удалите одно старое устройство, чтобы продолжить на этом.",
        "此账户包含 %1 台设备。请移除一台旧设备，以便在这台设备上继续。",
        "يتضمّن هذا الحساب %1 أجهزة. أزِل جهازًا قديمًا واحدًا لتتابع على هذا الجهاز."};
    return body.in(l).arg(effectiveLimit);
}

} // namespace tavin
