/*
 * Checks how a language tag becomes one of the app's languages, how that choice is stored,
 * published and loaded again, and how texts in C++ and QML follow it. The plain tests call the
 * lookup functions directly. The LocaleTest ones drive the process-wide AppearanceSettings and
 * PreferencesStore singletons, so they share state and clear the chosen locale when they end.
 * Changes go through runSync, so a setting has settled before it is asserted. The system's own
 * languages are read in a child process, whose environment can be chosen before it starts.
 */
#include "settings/app_localizations.h"
#include "settings/app_texts.h"
#include "settings/appearance_settings.h"
#include "settings/preferences_store.h"
#include "settings/shared_texts.h"
#include "settings/texts.h"

#include "core/app_exception.h"
#include "frame/frame_test_support.h"
#include "common/run_sync.h"

#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The QML test imports Tavin.Settings from a statically linked plugin; without this reference the
// linker may drop the plugin and the import would fail.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)

using namespace tavin;
using tavin::test::runSync;

namespace {

using L = std::optional<AppLanguage>;

// Leaves the application following the system again.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override { TAVIN_REQUIRE_HARNESS(); }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp skipped or failed, so the harness is checked
        // again before the singletons are touched.
        if (test::insideHarness())
            runSync(AppearanceSettings::instance().setLocale(std::nullopt));
    }
};

// Runs the probe program with the given LANGUAGE value and returns the language code it prints,
// without the line end.
QString languageInChild(const QString &languageVariable)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANGUAGE", languageVariable);
    env.insert("LANG", "en_US.UTF-8");
    // LC_ALL and LC_MESSAGES outrank LANG, so values inherited from whoever runs the suite are
    // dropped; the result then depends on the argument and the fixed LANG.
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(TAVIN_SETTINGS_PROBE), {"current-language"});
    // ASSERT_TRUE cannot be used in a function that returns a value. A probe that does not start
    // or takes over 30 seconds is recorded as a failure, and the caller still gets whatever was
    // printed.
    EXPECT_TRUE(probe.waitForFinished(30000));
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(Localization, NormalizeAppLanguage)
{
    // Spaces around the tag and letter case do not count, and either "-" or "_" ends the language
    // part: " zh_Hant_TW " gives zh. The language part must match whole, so "russian" is not ru,
    // and "-ru" has an empty one.
    const std::pair<std::optional<QString>, L> cases[] = {{" zh_Hant_TW ", AppLanguage::zh},
                                                          {"EN-us", AppLanguage::en},
                                                          {"ru", AppLanguage::ru},
                                                          {"ar_EG", AppLanguage::ar},
                                                          {"pt-BR", std::nullopt},
                                                          {"iw", std::nullopt},
                                                          {"-ru", std::nullopt},
                                                          {"", std::nullopt},
                                                          {"  ", std::nullopt},
                                                          {std::nullopt, std::nullopt},
                                                          {"russian", std::nullopt}};
    for (const auto &[tag, expected] : cases)
        EXPECT_EQ(normalizeAppLanguage(tag), expected) << tag.value_or("<none>").toStdString();
}

TEST(Localization, PlatformNamesAreTheMakersOnesAndAnUnknownCodeStaysAsGiven)
{
    // Codes match with spaces trimmed and case ignored, so " IOS " gives "iOS". An unknown code
    // comes back with its own capitals, and an empty one stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"windows", "Windows"}, {" IOS ", "iOS"}, {"macos", "macOS"},          {"android", "Android"},
        {"linux", "Linux"},     {"", ""},         {"Toaster OS", "Toaster OS"}};
    for (const auto &[code, name] : cases)
        EXPECT_EQ(shared_texts::platformName(QString::fromUtf8(code)), QString::fromUtf8(name)) << code;
}

TEST(Localization, SupportedLocaleCanonicalLanguageAndDelegate)
{
    EXPECT_EQ(supportedLocaleOf(std::nullopt), std::nullopt);
    EXPECT_EQ(supportedLocaleOf(QStringLiteral("zh-Hant-TW")), AppLanguage::zh);
    EXPECT_EQ(supportedLocaleOf(QStringLiteral("ru_RU")), AppLanguage::ru);
    EXPECT_EQ(supportedLocaleOf(QStringLiteral("iw")), std::nullopt);
    EXPECT_EQ(supportedLocaleOf(QStringLiteral("")), std::nullopt);

    // Withdrawn language codes map to their replacements, whatever their case: "IN" gives "id".
    // Current codes such as "en" pass through unchanged.
    const std::pair<const char *, const char *> canonical[] = {{"iw", "he"},   {"IN", "id"}, {"ji", "yi"},
                                                               {"jw", "jv"},   {"mo", "ro"}, {"aam", "aas"},
                                                               {"yuu", "yug"}, {"en", "en"}, {"zh", "zh"}};
    for (const auto &[from, to] : canonical)
        EXPECT_EQ(canonicalLanguageCode(from), to) << from;

    EXPECT_TRUE(AppLocalizationsDelegate::isSupported("zh-Hant-TW"));
    EXPECT_TRUE(AppLocalizationsDelegate::isSupported("ar"));
    // Canonical or not, the language has to be one the app has texts for: "iw" stands for Hebrew,
    // which has none.
    EXPECT_FALSE(AppLocalizationsDelegate::isSupported("iw"));
    EXPECT_FALSE(AppLocalizationsDelegate::shouldReload());
    EXPECT_EQ(AppLocalizationsDelegate::load("zh-Hant-TW").localeName(), "zh");
    // EXPECT_THROW gives no access to the message, hence the try block; ADD_FAILURE catches the
    // case where the lookup returns normally.
    try {
        lookupAppLocalizations(QStringLiteral("iw"));
        ADD_FAILURE() << "an unsupported locale loaded";
    } catch (const StateError &error) {
        EXPECT_TRUE(error.message().startsWith("AppLocalizations.delegate failed to load unsupported locale \"iw\""))
            << error.message().toStdString();
    }
}

TEST(Localization, FirstSupportedAndResolvedLocale)
{
    // The order of the list decides: French is passed over, and Russian wins because it stands
    // before English.
    EXPECT_EQ(firstSupportedLocale(QStringList{"fr-FR", "ru-RU", "en-US"}), AppLanguage::ru);
    // With no match, an empty list or no list at all, the answer is English.
    EXPECT_EQ(firstSupportedLocale(QStringList{"fr-FR"}), AppLanguage::en);
    EXPECT_EQ(firstSupportedLocale(QStringList{}), AppLanguage::en);
    EXPECT_EQ(firstSupportedLocale(std::nullopt), AppLanguage::en);
    EXPECT_EQ(firstSupportedLocale(QStringList{"he-IL", "zh-Hans-CN"}), AppLanguage::zh);
    // An explicit choice wins over the system's list; the list counts only when nothing is chosen.
    EXPECT_EQ(resolveAppLocale(AppLanguage::ar, {"ru-RU"}), AppLanguage::ar);
    EXPECT_EQ(resolveAppLocale(std::nullopt, {"fr-FR", "ru-RU"}), AppLanguage::ru);
}

TEST(Localization, TitleAndTheTextChoiceRule)
{
    const std::pair<AppLanguage, const char *> titles[] = {{AppLanguage::en, "Tavin VPN"},
                                                           {AppLanguage::ru, "Тавин VPN"},
                                                           {AppLanguage::zh, "Tavin VPN"},
                                                           {AppLanguage::ar, "Tavin VPN"}};
    for (const auto &[language, title] : titles)
        EXPECT_EQ(applicationTitle(lookupAppLocalizations(language)), QString::fromUtf8(title));

    const std::pair<AppLanguage, const char *> logOut[] = {{AppLanguage::en, "Log out"},
                                                           {AppLanguage::ru, "Выйти"},
                                                           {AppLanguage::zh, "退出登录"},
                                                           {AppLanguage::ar, "تسجيل الخروج"}};
    for (const auto &[language, text] : logOut) {
        const AppLocalizations &l = lookupAppLocalizations(language);
        EXPECT_EQ(l.logOut().toUtf8(), QByteArray(text));
        // Ties the two sources of the code together: the name the texts carry must equal what
        // languageCodeOf gives.
        EXPECT_EQ(l.localeName(), languageCodeOf(language));
    }
    const AppLocalizations &ar = lookupAppLocalizations(AppLanguage::ar);
    EXPECT_EQ(ar.reportSendFailed().toUtf8(), QByteArray("تعذر إرسال التقرير. حاول لاحقا."));
    EXPECT_EQ(lookupAppLocalizations(AppLanguage::zh).updateApp().toUtf8(), QByteArray("更新 Tavin VPN"));
    EXPECT_TRUE(ar.isRightToLeft());

    // A Tr2 holds only English and Russian, so Chinese and Arabic read the English text.
    const Tr2 two{"Ping", "Пинг"};
    EXPECT_EQ(two(lookupAppLocalizations(AppLanguage::ru)), "Пинг");
    EXPECT_EQ(two(lookupAppLocalizations(AppLanguage::zh)), "Ping");
    EXPECT_EQ(two(ar), "Ping");
}

TEST_F(LocaleTest, SetLocaleStoresTheCanonicalCodeBeforePublishing)
{
    auto &appearance = AppearanceSettings::instance();
    auto &prefs = PreferencesStore::instance();
    // Records what the store holds at the moment of the signal, which shows that the write comes
    // before the publishing and that listeners can read the new value.
    std::vector<std::optional<QString>> storedWhenPublished;
    QObject::connect(&appearance, &AppearanceSettings::localeChanged, &appearance,
                     [&] { storedWhenPublished.push_back(prefs.text("locale")); });

    runSync(appearance.setLocale(QStringLiteral("ru_RU")));
    EXPECT_EQ(prefs.text("locale"), "ru");
    EXPECT_EQ(appearance.locale(), AppLanguage::ru);
    EXPECT_EQ(currentAppLocalizations().localeName(), "ru");
    // One entry means one signal so far, and its value is already the canonical "ru", not the
    // "ru_RU" passed in.
    EXPECT_EQ(storedWhenPublished, std::vector<std::optional<QString>>{QStringLiteral("ru")});

    for (const char *unsupported : {"", "de", "iw"}) {
        // Starts each round from a stored language, so the removal checked below is a real change
        // and not a key that was missing anyway.
        runSync(appearance.setLocale(QStringLiteral("zh")));
        runSync(appearance.setLocale(QString::fromLatin1(unsupported)));
        EXPECT_FALSE(prefs.contains("locale")) << unsupported;
        EXPECT_EQ(appearance.locale(), std::nullopt) << unsupported;
    }

    // A store that cannot be written: the error reaches the caller, the language stays.
    runSync(appearance.setLocale(QStringLiteral("ar")));
    const QString path = PreferencesStore::defaultFilePath();
    // A folder in place of the settings file makes the write fail. It is removed again below, so
    // that TearDown and later tests can save.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_THROW(runSync(appearance.setLocale(QStringLiteral("en"))), AppException);
    // Publishing follows a successful write, so the failed change to English leaves Arabic in
    // force.
    EXPECT_EQ(appearance.locale(), AppLanguage::ar);
    ASSERT_TRUE(QDir().rmdir(path));
    // The slot refers to locals of this test while the singleton lives on, and TearDown sets the
    // locale again: left connected, it would write to a vector that is gone.
    QObject::disconnect(&appearance, &AppearanceSettings::localeChanged, &appearance, nullptr);
}

TEST_F(LocaleTest, SetLocaleFromHeapCodesStoresEachCanonicalCodeOrNone)
{
    // Codes made at run time (heap strings, as a settings file or the menu
    // give them), each language in turn with one that names none between.
    auto &appearance = AppearanceSettings::instance();
    auto &prefs = PreferencesStore::instance();
    const std::pair<std::string, L> cases[] = {{"ru_RU", AppLanguage::ru},      {"de_DE", std::nullopt},
                                               {"zh-Hant-TW", AppLanguage::zh}, {"xx-unknown", std::nullopt},
                                               {"ar_EG", AppLanguage::ar},      {"", std::nullopt},
                                               {"EN-us", AppLanguage::en}};
    for (int round = 0; round < 20; ++round) {
        for (const auto &[tag, expected] : cases) {
            // Odd rounds add one trailing space ("ru_RU "), which must make no difference; the
            // empty code then becomes a single space and still names no language.
            const QString code = QString::fromStdString(tag + std::string(round % 2, ' '));
            runSync(appearance.setLocale(code));
            EXPECT_EQ(appearance.locale(), expected) << tag;
            EXPECT_EQ(prefs.text("locale"), expected ? std::optional(languageCodeOf(*expected)) : std::nullopt) << tag;
        }
        // The last case leaves English stored, so this also shows that passing no value removes
        // the key.
        runSync(appearance.setLocale(std::nullopt));
        EXPECT_FALSE(prefs.contains("locale"));
    }
}

TEST_F(LocaleTest, PreloadReadsOnlySupportedLanguages)
{
    auto &appearance = AppearanceSettings::instance();
    auto &prefs = PreferencesStore::instance();
    const std::pair<const char *, L> cases[] = {
        {"he", std::nullopt}, {"de", std::nullopt}, {"zh_CN", AppLanguage::zh}, {"ar", AppLanguage::ar}};
    for (const auto &[stored, expected] : cases) {
        // Written straight to the store, past the checks in setLocale, as a file edited by hand
        // might hold it.
        prefs.setText("locale", stored);
        runSync(preloadAppearanceSettings(appearance));
        EXPECT_EQ(appearance.locale(), expected) << stored;
        EXPECT_EQ(appearance.themeMode(), "dark");
    }
    // Arabic is still in force from the last case, so the preload must reset the locale when the
    // key is missing, not just skip it.
    prefs.remove("locale");
    runSync(preloadAppearanceSettings(appearance));
    EXPECT_EQ(appearance.locale(), std::nullopt);
}

TEST_F(LocaleTest, SystemLanguagesComeFromTheLanguageVariable)
{
    // LANGUAGE is a list split by colons, best first: French has no texts here, so the second
    // entry decides.
    EXPECT_EQ(languageInChild("fr_FR:ru_RU"), "ru");
    EXPECT_EQ(languageInChild("fr_FR"), "en");
    EXPECT_EQ(languageInChild("zh_TW:en_US"), "zh");
    EXPECT_EQ(languageInChild("ar_EG"), "ar");
}

TEST_F(LocaleTest, QmlSingletonFollowsTheLanguage)
{
    QQmlEngine engine;
    engine.addImportPath("qrc:/qt/qml");
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Tavin.Settings
        QtObject {
            property string logOut: AppTexts.logOut
            property string profile: AppTexts.profile
            property bool rtl: AppTexts.rightToLeft
            property string windowTitle: AppTexts.windowTitle
        })",
                      QUrl());
    // Declared after the engine and the component, so the object is destroyed before them.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();

    // The object is created once, before either change, so new values can reach it only through
    // its bindings to AppTexts.
    runSync(AppearanceSettings::instance().setLocale(QStringLiteral("ru")));
    EXPECT_EQ(object->property("logOut").toString(), "Выйти");
    EXPECT_EQ(object->property("profile").toString(), "Профиль");
    // The window title keeps the Latin name even in Russian, unlike applicationTitle, which gives
    // "Тавин VPN" there.
    EXPECT_EQ(object->property("windowTitle").toString(), "Tavin VPN");

    runSync(AppearanceSettings::instance().setLocale(QStringLiteral("ar")));
    EXPECT_EQ(object->property("profile").toString(), "الملف الشخصي");
    EXPECT_TRUE(object->property("rtl").toBool());
    EXPECT_EQ(object->property("windowTitle").toString(), "Tavin VPN");
}
