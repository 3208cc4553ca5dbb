#include "accounts/sign_in/sign_in_texts.h"

#include "settings/appearance_settings.h"
#include "settings/backend_error_texts.h"

#include <algorithm>

namespace tavin {

QString formatMinutesSeconds(int seconds)
{
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

namespace {
// %1: the time left, "1:59".
constexpr Tr4 retryIn{"Retry in %1", "Повторно через %1", "%1 后重试", "إعادة المحاولة بعد %1"};
constexpr Tr4 resendAvailableIn{"Resend will be available in %1", "Повторная отправка будет доступна через %1",
                                "%1 后可重新发送", "ستتاح إعادة الإرسال بعد %1"};
} // namespace

QString retryInText(const AppLocalizations &l, int seconds) { return retryIn.in(l).arg(formatMinutesSeconds(seconds)); }

QString resendAvailableInText(const AppLocalizations &l, int seconds)
{
    return resendAvailableIn.in(l).arg(formatMinutesSeconds(seconds));
}

QString SignInTexts::title() const { return applicationTitle(currentAppLocalizations()); }

QString SignInTexts::versionNotSupported() const { return versionNoLongerSupportedText.current(); }

bool SignInTexts::rightToLeft() const { return currentAppLocalizations().isRightToLeft(); }

QString SignInTexts::languageCode() const { return currentAppLocalizations().localeName(); }

QString SignInTexts::chosenLanguage() const { return AppearanceSettings::instance().localeCode(); }

SignInTexts::SignInTexts(QObject *parent) : QObject(parent)
{
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this, &SignInTexts::languageChanged);
}

} // namespace tavin
