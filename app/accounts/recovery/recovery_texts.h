#pragma once

// Texts of the recovery phrase panels and the backup password dialog.

#include "settings/shared_texts.h"

namespace tavin {

namespace recovery_texts {
// Recovery phrase.
inline constexpr const Tr4 &rpCopy = shared_texts::copy;
extern const Tr4 rpSaveHeading, rpNewPhrase, rpExport, rpSavedPath, rpSavedCheckbox;
extern const Tr4 rpEnterHeading, rpImport, rpPaste, rpPasteHint, rpWordPlaceholder, rpWordCell, rpCopied, rpInvalid;
// Backup file.
extern const Tr4 bkImportTitle, bkExportTitle, bkImportText, bkExportText, bkPasswordLabel;
extern const Tr4 bkOpenFile, bkChooseFile, bkShortPassword, bkSaveFailed, bkNotSelected, bkImported, bkOpenFailed;
extern const Tr4 bkSaveDialogTitle;
// The file dialog and the import sheet share one title.
inline constexpr const Tr4 &bkOpenDialogTitle = bkImportTitle;
} // namespace recovery_texts

} // namespace tavin
