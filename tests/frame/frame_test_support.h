#pragma once

// Shared set-up of the frame suites: preferences and secure storage are real
// (an INI file, the harness's gnome-keyring), so the suites run only inside
// scripts/lib/harness, where both are private to the run.

#include "common/private_keyring.h"
#include "settings/preferences_store.h"
#include "settings/secure_storage.h"

#include "common/wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

namespace tavin::test {

inline bool insideHarness() { return qEnvironmentVariableIsSet("TAVIN_HARNESS_INNER"); }

inline void useTestKeychain() { privateKeyring(); }

inline QByteArray preferencesFileText()
{
    QFile file(PreferencesStore::defaultFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

#define TAVIN_REQUIRE_HARNESS()                                                                                        \
    do {                                                                                                               \
        if (!::tavin::test::insideHarness())                                                                           \
            GTEST_SKIP() << "needs scripts/lib/harness (private keyring and config directory)";                        \
    } while (0)

} // namespace tavin::test
