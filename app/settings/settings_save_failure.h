#pragma once

// What the user is told when the settings file cannot be used. At start-up
// over a file that cannot be read: the settings were reset, and where the old
// file is kept or what stands in its place. When a change could not be saved:
// where and why when trying again at once cannot help (the settings path is
// not a regular file, a link to nothing, its folder is missing, read-only or
// not the user's to write, its disk is full), else the shared "try again"; shown at once (a snack that replaces the
// current one), so it is not queued behind the start-up's reset notice. Paths
// are placed isolated (texts.h).

#include "settings/app_localizations.h"
#include "settings/preferences_store.h"
#include "settings/texts.h"

#include <QString>

#include <exception>

namespace tavin {

// The change could not be saved while the settings path is not a regular file; %1 is the path.
inline constexpr Tr4 saveSettingsNotAFile{
    "Could not save the settings: %1 is not a regular file. Changes are not saved until it is removed.",
    "Не удалось сохранить настройки: %1 — не обычный файл. Изменения не сохранятся, пока он не будет удалён.",
    "无法保存设置：%1 不是普通文件。在删除它之前，更改不会被保存。",
    "تعذّر حفظ الإعدادات: %1 ليس ملفًا عاديًا. لن تُحفظ التغييرات حتى تتم إزالته.",
};
// The settings path is a link to a file that does not exist and cannot be made; %1 is the link, %2 its target.
inline constexpr Tr4 saveSettingsDanglingLink{
    "Could not save the settings: %1 is a link to %2, which does not exist. Changes are not saved until the link "
    "is mended or removed.",
    "Не удалось сохранить настройки: %1 — ссылка на несуществующий файл %2. Изменения не сохранятся, пока ссылка "
    "не будет исправлена или удалена.",
    "无法保存设置：%1 是指向 %2 的链接，而该文件不存在。在修复或删除该链接之前，更改不会被保存。",
    "تعذّر حفظ الإعدادات: %1 رابط إلى %2، وهو غير موجود. لن تُحفظ التغييرات حتى يُصلَح الرابط أو تتم إزالته.",
};
// The folder of the settings file does not exist and cannot be made; %1 is the folder.
inline constexpr Tr4 saveSettingsMissingFolder{
    "Could not save the settings: the folder %1 does not exist and cannot be created.",
    "Не удалось сохранить настройки: папки %1 нет, и её не удаётся создать.",
    "无法保存设置：文件夹 %1 不存在，且无法创建。",
    "تعذّر حفظ الإعدادات: المجلد %1 غير موجود ولا يمكن إنشاؤه.",
};
// The folder of the settings file cannot be written; %1 is the folder.
inline constexpr Tr4 saveSettingsReadOnlyFolder{
    "Could not save the settings: the folder %1 is read-only. Changes are not saved until it can be written.",
    "Не удалось сохранить настройки: папка %1 доступна только для чтения. Изменения не сохранятся, пока в неё "
    "нельзя записывать.",
    "无法保存设置：文件夹 %1 为只读。在可以写入之前，更改不会被保存。",
    "تعذّر حفظ الإعدادات: المجلد %1 للقراءة فقط. لن تُحفظ التغييرات حتى تصبح الكتابة فيه ممكنة.",
};
// The user may not write in the folder of the settings file (it belongs to another user); %1 is the folder.
inline constexpr Tr4 saveSettingsNoPermission{
    "Could not save the settings: you do not have permission to write to the folder %1. Changes are not saved "
    "until you can write to it.",
    "Не удалось сохранить настройки: нет прав на запись в папку %1. Изменения не сохранятся, пока запись в неё не "
    "станет возможной.",
    "无法保存设置：您没有写入文件夹 %1 的权限。在可以写入之前，更改不会被保存。",
    "تعذّر حفظ الإعدادات: ليس لديك إذن بالكتابة في المجلد %1. لن تُحفظ التغييرات حتى تتمكن من الكتابة فيه.",
};
// The disk that holds the folder of the settings file is full; %1 is the folder.
inline constexpr Tr4 saveSettingsDiskFull{
    "Could not save the settings: the disk that holds the folder %1 is full. Free some space and try again.",
    "Не удалось сохранить настройки: на диске с папкой %1 не осталось места. Освободите место и попробуйте снова.",
    "无法保存设置：文件夹 %1 所在的磁盘已满。请释放一些空间后重试。",
    "تعذّر حفظ الإعدادات: القرص الذي يحوي المجلد %1 ممتلئ. أفرغ بعض المساحة ثم حاول مرة أخرى.",
};

// The start-up notice over `damage` of the settings file at `path`.
QString settingsResetText(const PreferencesStore::Damage &damage, const QString &path, const AppLocalizations &l);

QString settingsSaveFailedText(const std::exception_ptr &failure, const AppLocalizations &l);

} // namespace tavin
