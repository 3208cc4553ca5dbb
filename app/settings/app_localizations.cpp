/*
 * Decides which of the four languages the application speaks and returns its texts in that
 * language. A locale text is cut down to its first subtag, a deprecated subtag is swapped for its
 * current one, and the result is matched against en, ru, zh and ar. The user's choice wins over
 * the system's list, and English is the last resort. AppLocalizations objects are shared, one per
 * language, and each text accessor passes its object to a constant that picks the string.
 */
#include "settings/app_localizations.h"

#include "settings/shared_texts.h"

#include "core/app_exception.h"
#include "settings/appearance_settings.h"
#include "settings/texts.h"

#include <QHash>
#include <QLocale>

namespace tavin {

namespace {

// Deprecated language subtags and their preferred values (IANA Language Subtag Registry).
const QHash<QString, QString> &deprecatedLanguageSubtags()
{
    // Built on the first call and kept, so later calls cost one hash lookup. No replacement in the
    // table is itself a key, which is why canonicalLanguageCode can stop after one step; a new
    // pair has to keep that true.
    static const QHash<QString, QString> table = [] {
        const char *const pairs[][2] = {
            {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
            {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
            {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
            {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"},
            {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
            {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
            {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
            {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
            {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
            {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
            {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
            {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
            {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"}};
        QHash<QString, QString> out;
        for (const auto &pair : pairs)
            out.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        return out;
    }();
    return table;
}

// Compares exactly, so callers must lower-case the code first: "RU" gives none.
std::optional<AppLanguage> languageOfCode(const QString &code)
{
    if (code == QLatin1String("en"))
        return AppLanguage::en;
    if (code == QLatin1String("ru"))
        return AppLanguage::ru;
    if (code == QLatin1String("zh"))
        return AppLanguage::zh;
    if (code == QLatin1String("ar"))
        return AppLanguage::ar;
    return std::nullopt;
}

// The first subtag of a locale text in canonical form ("iw_IL" -> "he").
QString canonicalFirstSubtag(const QString &locale)
{
    // For " ZH_Hant_TW " the steps give "ZH-Hant-TW", then "ZH", then "zh". Replacing "_" first
    // lets one separator serve both spellings. An empty text stays empty and matches no language.
    QString tag = locale.trimmed();
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    return canonicalLanguageCode(tag.section(QLatin1Char('-'), 0, 0));
}

const Tr4 logOutText{"Log out", "Выйти", "退出登录", "تسجيل الخروج"};
const Tr4 sendReportText{"Send report", "Отправить отчёт", "发送报告", "إرسال تقرير"};
const Tr4 &supportText = shared_texts::support;
const Tr4 updateText{"Update", "Обновить", "更新", "تحديث"};
const Tr4 updateAppText{"Update Tavin VPN", "Обновить Tavin VPN", "更新 Tavin VPN", "تحديث Tavin VPN"};
const Tr4 reportSentText{"Report sent to support", "Отчёт отправлен в поддержку", "报告已发送给支持团队",
                         "تم إرسال التقرير إلى الدعم"};
const Tr4 reportFailedText{"Could not send the report. Try again later.",
                           "Не удалось отправить отчёт. Попробуйте позже.", "无法发送报告。请稍后重试。",
                           "تعذر إرسال التقرير. حاول لاحقا."};
const Tr2 titleText{"Tavin VPN", "Тавин VPN"};

} // namespace

QString languageCodeOf(AppLanguage language)
{
    switch (language) {
    case AppLanguage::en: return QStringLiteral("en");
    case AppLanguage::ru: return QStringLiteral("ru");
    case AppLanguage::zh: return QStringLiteral("zh");
    // Arabic leaves the switch and is returned below it, so every path returns a value. A language
    // added to the enum without a case here would come out as "ar".
    case AppLanguage::ar: break;
    }
    return QStringLiteral("ar");
}

QString AppLocalizations::logOut() const { return logOutText(*this); }
QString AppLocalizations::sendReport() const { return sendReportText(*this); }
QString AppLocalizations::support() const { return supportText(*this); }
QString AppLocalizations::update() const { return updateText(*this); }
QString AppLocalizations::updateApp() const { return updateAppText(*this); }
QString AppLocalizations::reportSentToSupport() const { return reportSentText(*this); }
QString AppLocalizations::reportSendFailed() const { return reportFailedText(*this); }

const AppLocalizations &lookupAppLocalizations(AppLanguage language)
{
    // Created once, on the first call, and kept until the process ends, so callers may hold on to
    // the returned references. This overload is the friend of the class, which lets it use the
    // private constructor.
    static const AppLocalizations ar(AppLanguage::ar), en(AppLanguage::en), ru(AppLanguage::ru), zh(AppLanguage::zh);
    switch (language) {
    case AppLanguage::en: return en;
    case AppLanguage::ru: return ru;
    case AppLanguage::zh: return zh;
    case AppLanguage::ar: break;
    }
    return ar;
}

const AppLocalizations &lookupAppLocalizations(const QString &locale)
{
    if (const auto language = languageOfCode(canonicalFirstSubtag(locale)))
        return lookupAppLocalizations(*language);
    // Reached for "fr", and also for "iw", which becomes "he" and has no texts here. The message
    // quotes the locale as the caller gave it, not its reduced form.
    throw StateError(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                                    "This is likely an issue with the localizations generation tool. "
                                    "The localization tables and the supported locales do not match.")
                         .arg(locale));
}

QString canonicalLanguageCode(const QString &languageSubtag)
{
    const QString lower = languageSubtag.trimmed().toLower();
    // The second argument is the fallback: a subtag missing from the table, such as "ru", comes
    // back as it is, in lower case.
    return deprecatedLanguageSubtags().value(lower, lower);
}

std::optional<AppLanguage> normalizeAppLanguage(const std::optional<QString> &tag)
{
    QString text = tag.value_or(QString()).trimmed();
    text.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (text.isEmpty())
        return std::nullopt;
    // Deprecated subtags are not replaced here; supportedLocaleOf does that before it calls this
    // function.
    return languageOfCode(text.section(QLatin1Char('-'), 0, 0).toLower());
}

std::optional<AppLanguage> supportedLocaleOf(const std::optional<QString> &locale)
{
    if (!locale)
        return std::nullopt;
    QString tag = locale->trimmed();
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    QStringList subtags = tag.split(QLatin1Char('-'));
    // split returns at least one element even for an empty text, so index 0 exists. Only the
    // language part is replaced; the rest is joined back on and then dropped by
    // normalizeAppLanguage.
    subtags[0] = canonicalLanguageCode(subtags[0]);
    return normalizeAppLanguage(subtags.join(QLatin1Char('-')));
}

AppLanguage firstSupportedLocale(const std::optional<QStringList> &locales)
{
    // Order decides: "fr-FR", "ru-RU", "en-US" gives Russian, since French is skipped and the
    // search stops at the first match. A missing or empty list falls through to English.
    for (const QString &locale : locales.value_or(QStringList())) {
        if (const auto supported = supportedLocaleOf(locale))
            return *supported;
    }
    return AppLanguage::en;
}

AppLanguage resolveAppLocale(std::optional<AppLanguage> chosen, const QStringList &preferred)
{
    return chosen ? *chosen : firstSupportedLocale(preferred);
}

QStringList systemPreferredLocales() { return QLocale::system().uiLanguages(); }

const AppLocalizations &currentAppLocalizations()
{
    return lookupAppLocalizations(resolveAppLocale(AppearanceSettings::instance().locale(), systemPreferredLocales()));
}

QString applicationTitle(const AppLocalizations &localizations) { return titleText(localizations); }

bool AppLocalizationsDelegate::isSupported(const QString &locale)
{
    // Has to use the same reduction and match as lookupAppLocalizations, so that a locale accepted
    // here does not make load throw.
    return languageOfCode(canonicalFirstSubtag(locale)).has_value();
}

} // namespace tavin
