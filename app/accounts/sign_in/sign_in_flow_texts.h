#pragma once

// Texts of the Telegram sheet, the device-limit dialog, the recovery phrase
// panels and the backup password dialog. QML reads them as properties of the
// SignInTexts singleton (sign_in_texts.h) of the same names.

#include "settings/shared_texts.h"

#include <QDateTime>

#include <optional>

namespace tavin {

namespace flow_texts {
// Telegram sheet.
// tgHeadingRegister is the sheet's heading (Russian imperative); the sign-in button of the same English is
// sign_in_texts::telegramRegister.
extern const Tr4 tgTitleSignIn, tgTitleRegister, tgHeadingSignIn, tgHeadingRegister, tgInstruction;
extern const Tr4 tgBot, tgExpires, tgConfirmedRow, tgOpenSignIn, tgOpenRegister;
extern const Tr4 tgProxyHeading, tgProxyExplain, tgProxyStep1, tgProxyStep2, tgProxyStep3, tgProxyButton;
extern const Tr4 tgCheckStatus, tgNewRequest, tgHowItWorks, tgStep1, tgStep2, tgStep3, tgStep4;
extern const Tr4 tgBadgePreparing, tgBadgeFinishing, tgBadgeUnknown, tgBadgePending;
inline constexpr const Tr4 &tgBadgeConfirmed = tgConfirmedRow;
extern const Tr4 tgBadgeConsumed, tgBadgeExpired, tgBadgeCanceled;
extern const Tr4 tgExpiryUnknown, tgExpiryPast;
extern const Tr4 tgInfoFinishing, tgInfoLinking, tgInfoInterrupted, tgInfoOpening, tgInfoProxyOpened;
extern const Tr4 tgErrorConsumed, tgErrorExpired, tgErrorCanceled, tgErrorNoLinks, tgErrorNotOpened, tgErrorProxy;
inline constexpr const Tr4 &close = shared_texts::close;
extern const Tr4 back;
// Device limit.
extern const Tr4 dlTitle, dlUnknownDevice, dlConfirm;
inline constexpr const Tr4 &dlCancel = shared_texts::cancel;
inline constexpr const Tr4 &dlFailed = shared_texts::couldNotUpdateDevices;
// Recovery phrase.
extern const Tr4 rpSaveHeading, rpCopy, rpNewPhrase, rpExport, rpSavedPath, rpSavedCheckbox;
extern const Tr4 rpEnterHeading, rpImport, rpPaste, rpPasteHint, rpWordPlaceholder, rpCopied, rpInvalid;
// Backup file.
extern const Tr4 bkImportTitle, bkExportTitle, bkImportText, bkExportText, bkPasswordLabel;
extern const Tr4 bkOpenFile, bkChooseFile, bkShortPassword, bkSaveFailed, bkNotSelected, bkImported, bkOpenFailed;
extern const Tr4 bkSaveDialogTitle;
// The file dialog and the import sheet share one title.
inline constexpr const Tr4 &bkOpenDialogTitle = bkImportTitle;
} // namespace flow_texts

// "This account includes 3 devices. ..." (the number always in digits).
QString deviceLimitBodyText(const AppLocalizations &l, int effectiveLimit);
// "4m 05s" (units per language), "Unknown" without an expiry, "Already expired" past it.
QString telegramExpiryText(const AppLocalizations &l, const std::optional<QDateTime> &expiresAt,
                           const QDateTime &now);

} // namespace tavin
