#pragma once

// Texts of the Telegram sheet, the device-limit dialog, the recovery phrase
// panels and the backup password dialog. QML reads them through
// SignInTexts.flows (a map keyed by the names below, rebuilt per language).

#include "settings/texts.h"

#include <QDateTime>
#include <QVariantMap>

#include <optional>

namespace tavin {

namespace flow_texts {
// Telegram sheet.
extern const Tr4 tgTitleSignIn, tgTitleRegister, tgHeadingSignIn, tgHeadingRegister, tgInstruction;
extern const Tr4 tgBot, tgExpires, tgConfirmedRow, tgOpenSignIn, tgOpenRegister;
extern const Tr4 tgProxyHeading, tgProxyExplain, tgProxyStep1, tgProxyStep2, tgProxyStep3, tgProxyButton;
extern const Tr4 tgCheckStatus, tgNewRequest, tgHowItWorks, tgStep1, tgStep2, tgStep3, tgStep4;
extern const Tr4 tgBadgePreparing, tgBadgeFinishing, tgBadgeUnknown, tgBadgePending, tgBadgeConfirmed;
extern const Tr4 tgBadgeConsumed, tgBadgeExpired, tgBadgeCanceled;
extern const Tr4 tgExpiryUnknown, tgExpiryPast;
extern const Tr4 tgInfoFinishing, tgInfoLinking, tgInfoInterrupted, tgInfoOpening, tgInfoProxyOpened;
extern const Tr4 tgErrorConsumed, tgErrorExpired, tgErrorCanceled, tgErrorNoLinks, tgErrorNotOpened, tgErrorProxy;
extern const Tr4 close, back;
// Device limit.
extern const Tr4 dlTitle, dlUnknownDevice, dlCancel, dlConfirm, dlFailed;
// Recovery phrase.
extern const Tr4 rpSaveHeading, rpCopy, rpNewPhrase, rpExport, rpSavedPath, rpSavedCheckbox;
extern const Tr4 rpEnterHeading, rpImport, rpPaste, rpPasteHint, rpWordPlaceholder, rpCopied, rpInvalid;
// Backup file.
extern const Tr4 bkImportTitle, bkExportTitle, bkImportText, bkExportText, bkPasswordLabel;
extern const Tr4 bkOpenFile, bkChooseFile, bkShortPassword, bkSaveFailed, bkNotSelected, bkImported, bkOpenFailed;
extern const Tr4 bkSaveDialogTitle, bkOpenDialogTitle;
} // namespace flow_texts

// "This account includes 3 devices. ..." (the number always in digits).
QString deviceLimitBodyText(const AppLocalizations &l, int effectiveLimit);
// "4m 05s" (units per language), "Unknown" without an expiry, "Already expired" past it.
QString telegramExpiryText(const AppLocalizations &l, const std::optional<QDateTime> &expiresAt,
                           const QDateTime &now);

// Every text above in the given language, keyed by its name.
QVariantMap signInFlowTextMap(const AppLocalizations &l);

} // namespace tavin
