#include "accounts/sign_in/sign_in_flow_texts.h"

#include "accounts/device_limit/device_limit_texts.h"
#include "accounts/recovery/recovery_texts.h"
#include "accounts/sign_in/sign_in_texts.h"
#include "accounts/telegram/telegram_texts.h"

namespace tavin {

QVariantMap signInFlowTextMap(const AppLocalizations &l)
{
    using namespace telegram_texts;
    using namespace device_limit_texts;
    using namespace recovery_texts;
    const std::pair<const char *, const Tr4 *> rows[] = {
        {"tgTitleSignIn", &tgTitleSignIn}, {"tgTitleRegister", &tgTitleRegister},
        {"tgHeadingSignIn", &tgHeadingSignIn}, {"tgHeadingRegister", &tgHeadingRegister},
        {"tgInstruction", &tgInstruction}, {"tgBot", &tgBot}, {"tgExpires", &tgExpires},
        {"tgConfirmedRow", &tgConfirmedRow}, {"tgOpenSignIn", &tgOpenSignIn}, {"tgOpenRegister", &tgOpenRegister},
        {"tgProxyHeading", &tgProxyHeading}, {"tgProxyExplain", &tgProxyExplain}, {"tgProxyStep1", &tgProxyStep1},
        {"tgProxyStep2", &tgProxyStep2}, {"tgProxyStep3", &tgProxyStep3}, {"tgProxyButton", &tgProxyButton},
        {"tgCheckStatus", &tgCheckStatus}, {"tgNewRequest", &tgNewRequest}, {"tgHowItWorks", &tgHowItWorks},
        {"tgStep1", &tgStep1}, {"tgStep2", &tgStep2}, {"tgStep3", &tgStep3}, {"tgStep4", &tgStep4},
        {"close", &close}, {"back", &back},
        {"dlTitle", &dlTitle}, {"dlCancel", &dlCancel}, {"dlConfirm", &dlConfirm},
        {"rpSaveHeading", &rpSaveHeading}, {"rpCopy", &rpCopy}, {"rpNewPhrase", &rpNewPhrase},
        {"rpExport", &rpExport}, {"rpSavedPath", &rpSavedPath}, {"rpSavedCheckbox", &rpSavedCheckbox},
        {"rpEnterHeading", &rpEnterHeading}, {"rpImport", &rpImport}, {"rpPaste", &rpPaste},
        {"rpPasteHint", &rpPasteHint}, {"rpWordPlaceholder", &rpWordPlaceholder},
        {"bkImportTitle", &bkImportTitle}, {"bkExportTitle", &bkExportTitle}, {"bkImportText", &bkImportText},
        {"bkExportText", &bkExportText}, {"bkPasswordLabel", &bkPasswordLabel}, {"bkOpenFile", &bkOpenFile},
        {"bkChooseFile", &bkChooseFile}, {"bkCancel", &dlCancel},
    };
    QVariantMap map;
    for (const auto &[key, text] : rows)
        map.insert(QString::fromLatin1(key), text->in(l));
    return map;
}

QVariantMap SignInTexts::flows() const { return signInFlowTextMap(currentAppLocalizations()); }

} // namespace tavin
