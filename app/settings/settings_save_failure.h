#pragma once

// What a screen tells the user when a settings change could not be saved:
// where and why when the settings path is not a regular file (trying again
// cannot help), else the shared "try again". Shown at once (a snack that
// replaces the current one), so it is not queued behind the start-up's
// reset notice.

#include "settings/app_localizations.h"
#include "settings/texts.h"

#include <QString>

#include <exception>

namespace tavin {

// The change could not be saved while the settings path is not a regular file; %1 is the path.
inline constexpr Tr4 saveSettingsNotAFile{
    "Could not save the settings: %1 is not a regular file. Changes are not saved until it is removed.",
    "Не удалось сохранить настройки: %1 — не обычный файл. Изменения не сохранятся, пока он не будет удалён.",
    "无法保存设置：%1 不是普通文件。在删除它之前，更改不会被保存。",
    "تعذّر حفظ الإعدادات: \u200f%1 ليس ملفًا عاديًا. لن تُحفظ التغييرات حتى تتم إزالته.",
};

QString settingsSaveFailedText(const std::exception_ptr &failure, const AppLocalizations &l);

} // namespace tavin
