#pragma once

// A window test run once per language (the test's parameter): the language is
// published before the window loads and put back after it is gone.

#include "common/quick_window.h"
#include "common/wait_until.h"

#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"

#include <gtest/gtest.h>

namespace tavin::test {

class LanguageWindow : public ::testing::TestWithParam<const char *>, protected QuickWindow {
protected:
    // Publishes the parameter's language and loads `qmlFile`, whose root holds
    // the window's `host`.
    void openWindow(const QString &qmlFile, bool sizeRootToView = false)
    {
        language = QString::fromLatin1(GetParam());
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        ASSERT_TRUE(load(qmlFile, sizeRootToView));
        host = rootObject<QuickUiHost>("host");
        ASSERT_NE(host, nullptr);
    }

    void TearDown() override
    {
        if (host)
            host->clearToRoot();
        drainEvents();
        destroyView();
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }

    QString language;
    QuickUiHost *host = nullptr;
};

} // namespace tavin::test
