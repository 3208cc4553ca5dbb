// A second process over the same preferences and keyring:
//   settings_probe read-all                 every reader's result as one JSON object
//   settings_probe read-secure KEY [migrate] the value (or "<none>"), exit 3 on failure
//   settings_probe write-secure KEY VALUE    exit 3 on failure
//   settings_probe current-language          the language the application would use
#include "settings/app_localizations.h"
#include "settings/secure_storage.h"
#include "settings/secure_values.h"
#include "settings/settings_store.h"

#include "core/json_readers.h"
#include "common/run_sync.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tavin;
using tavin::test::runSync;

namespace {

// An absent value becomes JSON null, which keeps it apart from a stored empty text.
Json optionalText(const std::optional<QString> &text) { return text ? Json(toStd(*text)) : Json(nullptr); }

// Starting from an explicit array makes an empty list print as [] and not as null.
Json list(const QStringList &items)
{
    Json out = Json::array();
    for (const QString &item : items)
        out.push_back(toStd(item));
    return out;
}

// Fields are printed in the order they are assigned here. The settings store test compares the
// whole line as text, so moving, renaming or adding a field means changing its expected strings
// too.
int readAll()
{
    auto &s = SettingsStore::instance();
    Json out = Json::object();
    out["theme_mode"] = toStd(runSync(s.readThemeMode()));
    out["locale"] = optionalText(runSync(s.readLocale()));
    out["auto_start"] = runSync(s.readAutoStart());
    out["auto_reconnect"] = runSync(s.readAutoReconnect());
    out["kill_switch"] = runSync(s.readKillSwitch());
    out["app_bypass_mode"] = toStd(runSync(s.readAppBypassMode()));
    out["excluded_apps"] = list(runSync(s.readExcludedApps()));
    out["bypass_service_ids"] = list(runSync(s.readBypassServiceIds()));
    out["bypass_ip_rules"] = list(runSync(s.readBypassIpRules()));
    out["bypass_domains"] = list(runSync(s.readBypassDomains()));
    out["bypass_countries"] = list(runSync(s.readBypassCountries()));
    const auto server = runSync(s.readLastSuccessfulDiagnosticServer());
    out["last_successful_diagnostic_server"] = server ? server->toJson() : Json(nullptr);
    out["auth_method"] = optionalText(runSync(s.readAuthMethod()));
    out["auth_identity"] = optionalText(runSync(s.readAuthIdentity()));
    std::printf("%s\n", compactJson(out).toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Must run before any command, because readSecureValue and writeSecureValue use whichever
    // storage is installed at the time of the call. Without the variable the storage is left as it
    // is.
    if (qEnvironmentVariableIsSet("TAVIN_TEST_KEYCHAIN_SERVICE"))
        setSecureStorage(std::make_shared<KeychainSecureStorage>(qEnvironmentVariable("TAVIN_TEST_KEYCHAIN_SERVICE")));
    // value(0) gives an empty text when there are no arguments, so an empty command line matches
    // no branch and reaches the usage message.
    try {
        if (args.value(0) == "read-all")
            return readAll();
        if (args.value(0) == "current-language") {
            std::printf("%s\n", currentAppLocalizations().localeName().toUtf8().constData());
            return 0;
        }
        if (args.value(0) == "read-secure" && args.size() >= 2) {
            // A missing third word also reads as empty text, which leaves migration off.
            const auto value = runSync(readSecureValue(args[1], args.value(2) == "migrate"));
            std::printf("%s\n", value ? value->toUtf8().constData() : "<none>");
            return 0;
        }
        if (args.value(0) == "write-secure" && args.size() == 3) {
            runSync(writeSecureValue(args[1], args[2]));
            return 0;
        }
    } catch (...) {
        // The text form begins with the exception's type name; the tests look for
        // "SecureStorageException(" in it. Exit code 3 marks a failed operation, as opposed to 2
        // for a wrong command line.
        std::fprintf(stderr, "%s\n", textFormOf(std::current_exception()).toUtf8().constData());
        return 3;
    }
    std::fprintf(stderr, "usage: settings_probe read-all | read-secure KEY [migrate] | write-secure KEY VALUE\n");
    return 2;
}
