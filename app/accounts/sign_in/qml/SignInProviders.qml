// The sign-in screen's "sign in with" buttons (Telegram, Apple, Google, as
// the policy and the platform offer them) above the "or" divider.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

ColumnLayout {
    id: providers

    required property SignInFormState form
    property bool registering: false

    spacing: ThemeSizes.spaceM
    visible: providers.form.telegramVisible || providers.form.appleVisible
             || providers.form.googleVisible

    SignInProviderButton {
        objectName: "telegram_sign_in_button"
        Layout.fillWidth: true
        visible: providers.form.telegramVisible
        enabled: !providers.form.busy
        title: providers.registering ? SignInTexts.telegramRegister : SignInTexts.telegramSignIn
        subtitle: SignInTexts.telegramSubtitle
        backgroundColor: ThemePalette.telegramBrand
        iconTileColor: ThemeSizes.veil2xl
        onClicked: providers.form.telegramPressed()

        SymbolIcon { anchors.centerIn: parent; width: 24; height: 24; name: "telegram"; color: "white" }
    }

    SignInProviderButton {
        objectName: "apple_sign_in_button"
        Layout.fillWidth: true
        visible: providers.form.appleVisible
        enabled: !providers.form.busy
        title: providers.registering ? SignInTexts.appleRegister : SignInTexts.appleSignIn
        subtitle: SignInTexts.appleSubtitle
        backgroundColor: ThemePalette.appleBrand
        iconTileColor: ThemeSizes.veilXl
        onClicked: providers.form.applePressed()

        SymbolIcon { anchors.centerIn: parent; width: 24; height: 24; name: "apple"; color: "white" }
    }

    SignInProviderButton {
        id: googleButton
        objectName: "google_sign_in_button"
        Layout.fillWidth: true
        visible: providers.form.googleVisible
        enabled: !providers.form.busy
        title: providers.registering ? SignInTexts.googleRegister : SignInTexts.googleSignIn
        subtitle: SignInTexts.googleSubtitle
        backgroundColor: "white"
        disabledColor: ThemeSizes.veil2xl
        iconTileColor: ThemePalette.lightIconTile
        titleColor: ThemePalette.onLightSurface
        subtitleColor: ThemePalette.onLightSurfaceVariant
        onClicked: providers.form.googlePressed()

        GoogleMark { anchors.centerIn: parent; size: 24; disabled: !googleButton.enabled }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.space3xs
        spacing: ThemeSizes.spaceL

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ThemeSizes.veilL }
        Label {
            text: SignInTexts.orDivider
            font.pixelSize: ThemeSizes.typeBodyS
            color: ThemePalette.onSurfaceVariant
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ThemeSizes.veilL }
    }
}
