#pragma once

// Texts of the frame: the tray menu and the settings screen. The settings
// save failure is shared with the routing screens.

#include "settings/texts.h"

namespace tavin::frame_texts {

// Tray menu.
extern const Tr4 trayStatusPrefix;
extern const Tr4 trayConnected;
extern const Tr4 trayDisconnected;
extern const Tr4 trayLocationPrefix;
extern const Tr4 trayNoLocation;
extern const Tr4 trayShowWindow;
extern const Tr4 trayConnect;
extern const Tr4 trayDisconnect;
extern const Tr4 trayReconnect;
extern const Tr4 traySettings;
extern const Tr4 trayExit;

// Settings screen.
extern const Tr4 settingsTitle;
extern const Tr4 appSectionTitle;
extern const Tr4 appSectionSubtitle;
extern const Tr4 languageTitle;
extern const Tr4 languageSystemSubtitle;
extern const Tr4 languageChosenPrefix;
extern const Tr4 languageSystemOption;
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
extern const Tr4 supportTitle;
extern const Tr4 supportContactsSubtitle;
extern const Tr4 reportSectionSubtitle;
extern const Tr4 reportIntro;
extern const Tr2 bugReportLine;
extern const Tr2 reportBugButton;
extern const Tr4 sendReportButton;
extern const Tr4 autostartEnableFailed;
extern const Tr4 autostartDisableFailed;
extern const Tr4 settingsSaveFailed;

} // namespace tavin::frame_texts
