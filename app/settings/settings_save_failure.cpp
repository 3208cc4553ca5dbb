#include "settings/settings_save_failure.h"

#include "settings/preferences_store.h"
#include "settings/shared_texts.h"

namespace tavin {

QString settingsSaveFailedText(const std::exception_ptr &failure, const AppLocalizations &l)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const SettingsFileUnusable &unusable) {
        if (unusable.notRegular())
            return saveSettingsNotAFile.in(l).arg(unusable.path());
    } catch (...) {
    }
    return shared_texts::saveSettingsFailed.in(l);
}

} // namespace tavin
