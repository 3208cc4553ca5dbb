#pragma once

// Where the network helper, its installed copy, the proxy core library, the
// geo data and the temporary configuration live on disk.

#include <QString>

namespace tavin {

class LinuxHelperLocations {
public:
    // File name of the helper program, packaged and installed.
    static constexpr const char *kHelperName = "tavin_vpn_vpn_helper";
    // The application's directory below the user's data directory.
    static constexpr const char *kApplicationId = "com.kelbrouwer.tavin";
    // Directory below "<executable directory>/data" holding the packaged assets.
    static constexpr const char *kAssetDirectory = "tavin_assets";

    struct Overrides {
        QString executableDirectory;
        QString applicationSupportDirectory;
        QString assetRoot;
        QString workingDirectory;
    };

    LinuxHelperLocations() = default;
    explicit LinuxHelperLocations(Overrides overrides) : m_overrides(std::move(overrides)) {}

    // The directory of the running executable, symbolic links resolved.
    QString executableDirectory() const;
    // The per-user data directory of the application (also the helper's --dat-dir).
    QString applicationSupportDirectory() const;

    QString bundledHelperPath() const;
    // Fails with a state error when the packaged helper does not exist.
    QString requireBundledHelperPath() const;
    QString installedHelperPath() const;
    // Both exist with equal length and equal SHA-256 of the whole contents.
    static bool isInstalledHelperCurrent(const QString &installed, const QString &packaged);
    // The installed copy while it is current, else the packaged helper.
    QString resolveHelperPath() const;

    // An absolute path to a regular file, or a state error.
    QString resolveXrayLibraryPath() const;

    // Copies geoip.dat and geosite.dat from the assets unless present and non-empty.
    void installGeoData(const QString &directory) const;

    // $TMPDIR when set and not empty, else /tmp.
    static QString temporaryDirectory();

private:
    QString assetRoot() const;

    Overrides m_overrides;
};

} // namespace tavin
