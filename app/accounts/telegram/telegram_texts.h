#pragma once

// Texts of the Telegram sheet. QML reads them as properties of the
// SignInTexts singleton (sign_in/sign_in_texts.h) of the same names.

#include "settings/shared_texts.h"

#include <QDateTime>

#include <optional>

namespace tavin {

namespace telegram_texts {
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
inline constexpr const Tr4 &back = shared_texts::back;
} // namespace telegram_texts

// "4m 05s" (units per language), "Unknown" without an expiry, "Already expired" past it.
QString telegramExpiryText(const AppLocalizations &l, const std::optional<QDateTime> &expiresAt,
                           const QDateTime &now);

} // namespace tavin
