#pragma once

// Texts of the frame: the tray menu and the settings screen. Rows another
// area shows too are the shared ones (settings/shared_texts.h).

#include "settings/shared_texts.h"

namespace tavin::frame_texts {

// Tray menu.
extern const Tr4 trayStatusPrefix;
inline constexpr const Tr4 &trayConnected = shared_texts::connected;
inline constexpr const Tr4 &trayDisconnected = shared_texts::disconnected;
extern const Tr4 trayLocationPrefix;
extern const Tr4 trayNoLocation;
extern const Tr4 trayShowWindow;
inline constexpr const Tr4 &trayConnect = shared_texts::connect;
inline constexpr const Tr4 &trayDisconnect = shared_texts::disconnect;
extern const Tr4 trayReconnect;
inline constexpr const Tr4 &traySettings = shared_texts::settings;
extern const Tr4 trayExit;

// Settings screen.
inline constexpr const Tr4 &settingsTitle = shared_texts::settings;
extern const Tr4 appSectionTitle;
extern const Tr4 appSectionSubtitle;
inline constexpr const Tr4 &languageTitle = shared_texts::language;
extern const Tr4 languageSystemSubtitle;
extern const Tr4 languageChosenPrefix;
inline constexpr const Tr4 &languageSystemOption = shared_texts::systemLanguage;
extern const Tr4 autostartTitle;
extern const Tr4 autostartChecking;
extern const Tr4 autostartNeedsRepair;
extern const Tr4 autostartOn;
extern const Tr4 autostartOff;
extern const Tr4 autoRecoveryTitle;
extern const Tr4 autoRecoveryOn;
extern const Tr4 autoRecoveryOff;
extern const Tr4 leakProtectionTitle;
extern const Tr4 leakProtectionOn;
extern const Tr4 leakProtectionOff;
inline constexpr const Tr4 &supportTitle = shared_texts::support;
extern const Tr4 supportContactsSubtitle;
extern const Tr4 reportSectionSubtitle;
extern const Tr4 reportIntro;
extern const Tr2 bugReportLine;
extern const Tr2 reportBugButton;
extern const Tr4 sendReportButton;
extern const Tr4 autostartEnableFailed;
extern const Tr4 autostartDisableFailed;
inline constexpr const Tr4 &settingsSaveFailed = shared_texts::saveSettingsFailed;

} // namespace tavin::frame_texts
