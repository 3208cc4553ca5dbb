/*
 * Supplies the body sentence of the device-limit dialog in four languages, worded to agree with
 * the number of devices.
 */
#include "accounts/device_limit/device_limit_texts.h"

#include "settings/plural_texts.h"

namespace tavin {

// The language comes from `l` on each call, so the dialog gets the new wording by calling again
// after a language change. English has two forms, Russian three, Chinese one and Arabic six,
// because noun and verb change with the number. Every form must keep %1, including those for one
// and two, or the count would be missing from the sentence.
QString deviceLimitBodyText(const AppLocalizations &l, int effectiveLimit)
{
    // %1: the number of devices, always in digits (Arabic's one and two forms too).
    static constexpr Plural4 body{
        {"This account includes %1 device. Remove one old device to continue on this one.",
         "This account includes %1 devices. Remove one old device to continue on this one."},
        {"В аккаунт входит %1 устройство. Удалите одно старое устройство, чтобы продолжить на этом.",
         "В аккаунт входят %1 устройства. Удалите одно старое устройство, чтобы продолжить на этом.",
         "В аккаунт входит %1 устройств. Удалите одно старое устройство, чтобы продолжить на этом."},
        "此账户包含 %1 台设备。请移除一台旧设备，以便在这台设备上继续。",
        {"يتضمّن هذا الحساب %1 جهاز. أزِل جهازًا قديمًا واحدًا لتتابع على هذا الجهاز.",
         "يتضمّن هذا الحساب %1 جهاز. أزِل جهازًا قديمًا واحدًا لتتابع على هذا الجهاز.",
         "يتضمّن هذا الحساب %1 جهازين. أزِل جهازًا قديمًا واحدًا لتتابع على هذا الجهاز.",
         "يتضمّن هذا الحساب %1 أجهزة. أزِل جهازًا قديمًا واحدًا لتتابع على هذا الجهاز.",
         "يتضمّن هذا الحساب %1 جهازًا. أزِل جهازًا قديمًا واحدًا لتتابع على هذا الجهاز.",
         "يتضمّن هذا الحساب %1 جهاز. أزِل جهازًا قديمًا واحدًا لتتابع على هذا الجهاز."}};
    return body.in(l, effectiveLimit);
}

} // namespace tavin
