/*
 * Turns a damaged settings file or a failed save into a localized sentence for the user. Paths are
 * isolated before they are put into the text.
 */
#include "settings/settings_save_failure.h"

#include "settings/frame_texts.h"
#include "settings/shared_texts.h"

namespace tavin {

QString settingsResetText(const PreferencesStore::Damage &damage, const QString &path, const AppLocalizations &l)
{
    if (damage.keptOnWrite && !damage.keptAs.isEmpty())
        return frame_texts::settingsResetKept.in(l).arg(isolated(damage.keptAs));
    return frame_texts::settingsResetNotAFile.in(l).arg(isolated(path));
}

QString settingsSaveFailedText(const std::exception_ptr &failure, const AppLocalizations &l)
{
    // Rethrowing is how the concrete type behind the exception_ptr is recovered. A null pointer
    // must not be rethrown, so it skips to the shared text at the end.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const SettingsFileUnusable &unusable) {
        using Cause = SettingsFileUnusable::Cause;
        const QString where = isolated(unusable.where());
        switch (unusable.cause()) {
        case Cause::notRegular: return saveSettingsNotAFile.in(l).arg(where);
        case Cause::danglingLink: return saveSettingsDanglingLink.in(l).arg(isolated(unusable.path()), where);
        case Cause::missingFolder: return saveSettingsMissingFolder.in(l).arg(where);
        case Cause::readOnlyFolder: return saveSettingsReadOnlyFolder.in(l).arg(where);
        case Cause::noPermission: return saveSettingsNoPermission.in(l).arg(where);
        case Cause::diskFull: return saveSettingsDiskFull.in(l).arg(where);
        // This cause has no sentence of its own and leaves the switch for the shared text, as do
        // exceptions of other types.
        case Cause::unreadable: break;
        }
    } catch (...) {
    }
    return shared_texts::saveSettingsFailed.in(l);
}

} // namespace tavin
