#pragma once

// The text tables of failed backend calls: each feature's error-code table
// (the general table consulted first) and its fallback text. Turning a failure
// into one of these texts is backend/backend_error_localization.h.

#include "settings/texts.h"

#include <QString>

#include <optional>

namespace tavin {

// What a client the backend or the version policy no longer serves is told.
inline constexpr Tr4 versionNoLongerSupportedText{
    "This version is no longer supported. Update Tavin VPN to continue.",
    "Эта версия больше не поддерживается. Обновите Tavin VPN, чтобы продолжить.",
    "当前版本已不再受支持。请更新 Tavin VPN 后继续。", "هذا الإصدار لم يعد مدعوما. حدّث Tavin VPN للمتابعة."};
// What a client build the backend or the version policy has disabled is told.
inline constexpr Tr4 versionBlockedText{"This Tavin VPN build has been disabled. Install the current version.",
                                        "Эта сборка Tavin VPN отключена. Установите актуальную версию.",
                                        "此 Tavin VPN 构建已停用。请安装最新版本。",
                                        "تم تعطيل هذا الإصدار من Tavin VPN. ثبّت الإصدار الحالي."};

// A feature's error-code table: the text of a code, or none.
using ErrorCodeTable = std::optional<QString> (*)(const AppLocalizations &, const QString &code);

std::optional<QString> localizeGeneralBackendErrorCode(const AppLocalizations &l10n, const QString &code);
std::optional<QString> localizeTelegramChallengeErrorCode(const AppLocalizations &l10n, const QString &code);
std::optional<QString> localizeSignInErrorCodeTable(const AppLocalizations &l10n, const QString &code);
std::optional<QString> localizeAccountSecurityErrorCode(const AppLocalizations &l10n, const QString &code);
std::optional<QString> localizeConnectionPrepErrorCode(const AppLocalizations &l10n, const QString &code);

// Fallback texts of the features.
QString signInFallbackText(const AppLocalizations &l10n);
QString accountActionFallbackText(const AppLocalizations &l10n);
QString telegramSignInFallbackText(const AppLocalizations &l10n);
QString connectionPrepFallbackText(const AppLocalizations &l10n);

// Whether a text reads like a transport or library failure rather than a
// message for a person.
bool isTechnicalErrorText(const QString &text);

} // namespace tavin
