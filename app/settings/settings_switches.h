#pragma once

// The switches of the settings screen, one row each: its name, stored key and
// default, icon, texts and the store's signal that publishes it. The screen
// makes one switch per row of `all`, so a new switch is a row here (and its
// texts in frame_texts.h) plus the code that acts on it. A stored key never
// changes: a user's settings file must still read.

#include "settings/frame_texts.h"
#include "settings/settings_store.h"

namespace tavin {

struct SettingsSwitch {
    // Its one name from the store to the screen (the switch's objectName in QML).
    const char *name;
    // The stored key (lower snake case) and what a missing key reads as.
    const char *key;
    bool defaultValue;
    // A Material symbol for its row.
    const char *icon;
    const Tr4 &title;
    // The row's subtitle while on and while off.
    const Tr4 &on;
    const Tr4 &off;
    // The store's signal that publishes it to its observers after every read
    // and write (changes only); none when it is only read where it acts.
    void (SettingsStore::*published)(bool value);
};

namespace settings_switches {
inline constexpr SettingsSwitch autoReconnect{"autoReconnect",
                                              settings_keys::autoReconnect,
                                              false,
                                              "autorenew",
                                              frame_texts::autoReconnectTitle,
                                              frame_texts::autoReconnectOn,
                                              frame_texts::autoReconnectOff,
                                              &SettingsStore::autoReconnectChanged};
inline constexpr SettingsSwitch killSwitch{"killSwitch",
                                           settings_keys::killSwitch,
                                           false,
                                           "shield",
                                           frame_texts::killSwitchTitle,
                                           frame_texts::killSwitchOn,
                                           frame_texts::killSwitchOff,
                                           &SettingsStore::killSwitchChanged};
// In the order the screen shows them.
inline constexpr const SettingsSwitch *all[] = {&autoReconnect, &killSwitch};
} // namespace settings_switches

} // namespace tavin
