// The account screen's security card: the ways into the account and their
// state, and "Open" for the account security sheet.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing
import Tavin.Accounts

ColumnLayout {
    id: card
    objectName: "accountSecurityCard"

    // The account security state shown.
    property bool telegramLinked: false
    property string email
    property bool passwordConfigured: false

    signal open()

    spacing: ThemeSizes.space2xs

    RowLayout {
        Layout.fillWidth: true
        spacing: ThemeSizes.spaceS

        Label {
            Layout.fillWidth: true
            text: BillingTexts.security
            font.pixelSize: ThemeSizes.typeTitleL
            font.weight: Font.Bold
            color: ThemePalette.onSurface
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
        ActionButton {
            objectName: "profile_open_security_button"
            kind: "tonal"
            small: true
            text: BillingTexts.openSecurity
            Accessible.name: SecurityTexts.openAccountSecurityName
            onClicked: card.open()
        }
    }

    AccountInfoRow {
        objectName: "securityTelegramRow"
        Layout.fillWidth: true
        icon: "telegram"
        label: BillingTexts.telegramRow
        value: card.telegramLinked ? BillingTexts.telegramLinked : BillingTexts.telegramNotLinked
        divider: true
    }
    AccountInfoRow {
        objectName: "securityEmailRow"
        Layout.fillWidth: true
        icon: "mail"
        label: BillingTexts.emailRow
        value: card.email !== "" ? card.email : BillingTexts.emailNotAdded
        divider: true
    }
    AccountInfoRow {
        objectName: "securityLoginRow"
        Layout.fillWidth: true
        icon: "password"
        label: BillingTexts.loginRow
        value: card.passwordConfigured ? BillingTexts.loginSetUp : BillingTexts.loginNotSetUp
    }
}
