// What the chosen method is: an icon tile, a bold title and a short text.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Rectangle {
    id: card

    property int method
    property bool registering

    readonly property string title: {
        switch (method) {
        case SignInFormState.EmailOtp: return SignInTexts.emailCardTitle
        case SignInFormState.LoginPassword:
            return registering ? SignInTexts.passwordRegisterCardTitle : SignInTexts.passwordLoginCardTitle
        default: return registering ? SignInTexts.seedRegisterCardTitle : SignInTexts.seedLoginCardTitle
        }
    }
    readonly property string text: {
        switch (method) {
        case SignInFormState.EmailOtp: return SignInTexts.emailCardText
        case SignInFormState.LoginPassword:
            return registering ? SignInTexts.passwordRegisterCardText : SignInTexts.passwordLoginCardText
        default: return registering ? SignInTexts.seedRegisterCardText : SignInTexts.seedLoginCardText
        }
    }

    objectName: "signInMethodCard"
    implicitHeight: row.implicitHeight + 24
    radius: ThemeSizes.radius2xl
    color: ThemeSizes.veil2xs
    border.color: ThemeSizes.veilXs

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: ThemeSizes.spaceL
        spacing: ThemeSizes.spaceL

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 40
            implicitHeight: 40
            radius: ThemeSizes.radiusL
            color: Qt.rgba(0.86, 0.15, 0.15, 0.24)

            SymbolIcon {
                anchors.centerIn: parent
                width: 22
                height: 22
                color: ThemePalette.onPrimaryContainer
                name: card.method === SignInFormState.EmailOtp ? "mail"
                    : card.method === SignInFormState.LoginPassword ? "password" : "key"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            PlainLabel {
                objectName: "methodCardTitle"
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                color: ThemePalette.onSurface
            }
            PlainLabel {
                Layout.fillWidth: true
                text: card.text
                font.pixelSize: ThemeSizes.typeBodyS
                wrapMode: Text.Wrap
                color: ThemePalette.onSurfaceVariant
            }
        }
    }
}
