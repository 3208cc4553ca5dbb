/*
 * Keeps the update button's strings in four languages and picks them by phase. phaseLabel() gives
 * the short text for the button and phaseText() the longer status line; both return a reference to
 * one of the namespace constants, so the reference stays valid after the call.
 * DesktopUpdateActionState calls current() on the result to get the string to show.
 */
#pragma once

// Texts of the update button: its phases, the status line under the
// full-size button, and the snack bars of a press.

#include "settings/texts.h"

#include "support/update/desktop_self_update.h"

#include <optional>

namespace tavin::update_action_texts {

// Each entry lists English, Russian, Chinese and Arabic in that order; a new one must follow it.
// The compact button also shows this text in any phase without a known percentage.
inline constexpr Tr4 preparing{"Preparing...", "Подготовка...", "正在准备...", "جارٍ التحضير..."};
inline constexpr Tr4 checkingUpdate{"Checking update...", "Проверка обновления...", "正在检查更新...",
                                    "جارٍ التحقق من التحديث..."};
inline constexpr Tr4 downloading{"Downloading...", "Загрузка...", "正在下载...", "جارٍ التنزيل..."};
inline constexpr Tr4 verifying{"Verifying...", "Проверка...", "正在校验...", "جارٍ التحقق..."};
inline constexpr Tr4 openingInstaller{"Opening installer...", "Запуск установщика...", "正在打开安装程序...",
                                      "جارٍ فتح برنامج التثبيت..."};

// Stays up for the whole wait when the link is not a manifest, as no progress is reported on that
// path.
inline constexpr Tr4 preparingText{"Preparing the verified desktop update flow.",
                                   "Подготавливаем проверенное обновление приложения.",
                                   "正在准备经过校验的桌面版更新。", "جارٍ تحضير التحديث الموثّق لتطبيق سطح المكتب."};
inline constexpr Tr4 fetchingManifestText{"Fetching the signed update manifest.",
                                          "Получаем подписанный манифест обновления.", "正在获取已签名的更新清单。",
                                          "جارٍ جلب بيان التحديث الموقّع."};
inline constexpr Tr4 downloadingText{"Downloading the installer package.", "Загружаем пакет установщика.",
                                     "正在下载安装包。", "جارٍ تنزيل حزمة التثبيت."};
inline constexpr Tr4 verifyingText{"Verifying SHA-256 before launch.", "Проверяем SHA-256 перед запуском.",
                                   "启动前正在校验 SHA-256。", "جارٍ التحقق من SHA-256 قبل التشغيل."};
inline constexpr Tr4 readyToInstallText{
    "The installer will close Tavin, remove old versions, install the update, and repair the VPN helper.",
    "Установщик закроет Tavin, удалит старые версии, установит обновление и восстановит VPN-помощник.",
    "安装程序将关闭 Tavin、移除旧版本、安装更新并修复 VPN 助手。",
    "سيغلق برنامج التثبيت Tavin ويزيل الإصدارات القديمة ويثبّت التحديث ويصلح مساعد VPN."};

inline constexpr Tr4 installerOpening{"The update installer is opening.", "Открывается установщик обновления.",
                                      "正在打开更新安装程序。", "جارٍ فتح برنامج تثبيت التحديث."};
// Shown both for a failed self-update and when openLink reports false.
inline constexpr Tr4 couldNotPrepare{"Could not prepare the update. Try again.",
                                     "Не удалось подготовить обновление. Попробуйте ещё раз.", "无法准备更新，请重试。",
                                     "تعذّر تحضير التحديث. حاول مرة أخرى."};
// Covers the fallback and the unavailable outcome, and is shown before the link is opened.
inline constexpr Tr4 openingDownloadPage{"Opening the download page for manual update.",
                                         "Открываем страницу загрузки для ручного обновления.",
                                         "正在打开下载页面以手动更新。", "جارٍ فتح صفحة التنزيل للتحديث يدويًا."};

// The button's phase label; none yet is "Preparing...".
inline const Tr4 &phaseLabel(std::optional<DesktopSelfUpdateProgressPhase> phase)
{
    // start() clears the progress at the beginning of a run, so this holds until the first report.
    if (!phase)
        return preparing;
    switch (*phase) {
    case DesktopSelfUpdateProgressPhase::fetchingManifest: return checkingUpdate;
    // With 30 of 120 bytes received, the full-size button reads "Downloading... 25%" in English.
    case DesktopSelfUpdateProgressPhase::downloadingArtifact: return downloading;
    case DesktopSelfUpdateProgressPhase::verifyingArtifact: return verifying;
    case DesktopSelfUpdateProgressPhase::readyToInstall: return openingInstaller;
    }
    // The switch has no default, so a compiler can warn when a phase is added without a label;
    // this return covers a value outside the enumerators.
    return preparing;
}

// The status line under the full-size button.
inline const Tr4 &phaseText(std::optional<DesktopSelfUpdateProgressPhase> phase)
{
    if (!phase)
        return preparingText;
    switch (*phase) {
    case DesktopSelfUpdateProgressPhase::fetchingManifest: return fetchingManifestText;
    case DesktopSelfUpdateProgressPhase::downloadingArtifact: return downloadingText;
    case DesktopSelfUpdateProgressPhase::verifyingArtifact: return verifyingText;
    // The button itself reads "Opening installer..." in this phase, while this line tells the user
    // what the installer will do.
    case DesktopSelfUpdateProgressPhase::readyToInstall: return readyToInstallText;
    }
    return preparingText;
}

} // namespace tavin::update_action_texts
