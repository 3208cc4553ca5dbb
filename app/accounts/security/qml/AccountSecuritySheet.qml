// Route "accounts.accountSecurity": the account security section in a sheet the
// account screen opens. Its content scrolls with the sheet; a drag takes the
// keyboard focus away.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Item {
    id: root

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: SecurityTexts.sectionTitle
    objectName: "accountSecuritySheet"

    property QtObject route: null
    property AccountSecuritySectionState section: null

    implicitHeight: column.implicitHeight + 32

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onMovementStarted: root.forceActiveFocus()

        ColumnLayout {
            id: column
            x: 20
            y: 8
            width: scroller.width - 40
            spacing: ThemeSizes.spaceL

            RowLayout {
                Layout.fillWidth: true
                spacing: ThemeSizes.spaceS

                Label {
                    objectName: "security_title"
                    Layout.fillWidth: true
                    text: SecurityTexts.sectionTitle
                    font.pixelSize: ThemeSizes.typeHeadline
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    color: ThemePalette.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
                IconButton {
                    objectName: "security_close_button"
                    glyph: "close"
                    tooltip: SecurityTexts.close
                    onClicked: root.section.close()
                }
            }

            // The status card: fresh or not, told by icon and colour.
            Rectangle {
                id: statusCard
                objectName: "security_status_card"
                readonly property bool fresh: root.section !== null && root.section.fresh
                Layout.fillWidth: true
                implicitHeight: statusRow.implicitHeight + 28
                radius: ThemeSizes.radius2xl
                color: fresh ? Qt.rgba(ThemePalette.success.r, ThemePalette.success.g, ThemePalette.success.b, 0.16)
                             : ThemePalette.surfaceContainerHigh
                border.color: fresh ? ThemePalette.success : ThemePalette.outline
                border.width: 1

                RowLayout {
                    id: statusRow
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: ThemeSizes.spaceL

                    SymbolIcon {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 22
                        implicitHeight: 22
                        size: 22
                        name: statusCard.fresh ? "check" : "shield"
                        color: statusCard.fresh ? ThemePalette.success : ThemePalette.primary
                    }
                    Label {
                        objectName: "security_status_text"
                        Layout.fillWidth: true
                        text: statusCard.fresh ? SecurityTexts.statusFresh : SecurityTexts.statusStale
                        font.pixelSize: ThemeSizes.typeBody
                        wrapMode: Text.Wrap
                        color: ThemePalette.onSurface
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }

            AccountSecurityRow {
                readonly property bool linked: root.section !== null && root.section.telegramLinked
                title: SecurityTexts.telegramTitle
                keyName: "telegram"
                glyph: "telegram"
                subtitle: linked ? SecurityTexts.telegramLinkedSubtitle : SecurityTexts.telegramUnlinkedSubtitle
                actionText: linked ? SecurityTexts.linkedButton : SecurityTexts.linkButton
                actionName: linked ? SecurityTexts.linkedButton : SecurityTexts.linkTelegramName
                actionEnabled: root.section !== null && !root.section.linkingTelegram
                actionBusy: root.section !== null && root.section.linkingTelegram
                onActionClicked: root.section.linkTelegramAction()
            }

            AccountSecurityRow {
                readonly property string address: root.section ? root.section.verifiedEmail : ""
                title: SecurityTexts.emailTitle
                keyName: "email"
                glyph: "mail"
                subtitle: address !== "" ? SecurityTexts.looks.verifiedEmail(address) : SecurityTexts.emailAddSubtitle

                SignInTextField {
                    objectName: "security_email_field"
                    label: SecurityTexts.emailField
                    value: root.section ? root.section.email : ""
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    onEdited: function (text) { root.section.email = text }
                }
                ActionButton {
                    objectName: "security_email_code_button"
                    Layout.fillWidth: true
                    kind: "outlined"
                    text: root.section && root.section.codeSent ? SecurityTexts.sendCodeAgain : SecurityTexts.getCode
                    enabled: root.section !== null && !root.section.sendingCode
                    busy: root.section !== null && root.section.sendingCode
                    onClicked: root.section.requestEmailCodeAction()
                }
                SignInTextField {
                    objectName: "security_email_code_field"
                    visible: root.section !== null && root.section.codeSent
                    label: SecurityTexts.emailCodeField
                    value: root.section ? root.section.emailCode : ""
                    inputMethodHints: Qt.ImhDigitsOnly
                    onEdited: function (text) { root.section.emailCode = text }
                }
                ActionButton {
                    objectName: "security_email_confirm_button"
                    Layout.fillWidth: true
                    visible: root.section !== null && root.section.codeSent
                    text: SecurityTexts.confirmEmail
                    enabled: root.section !== null && !root.section.confirmingEmail
                    busy: root.section !== null && root.section.confirmingEmail
                    onClicked: root.section.confirmEmailAction()
                }
            }

            AccountSecurityRow {
                id: loginRow
                readonly property bool configured: root.section !== null && root.section.passwordConfigured
                title: SecurityTexts.loginTitle
                keyName: "login"
                glyph: "password"
                subtitle: configured ? SecurityTexts.loginSetSubtitle : SecurityTexts.loginAddSubtitle

                SignInTextField {
                    objectName: "security_login_field"
                    label: SecurityTexts.usernameField
                    value: root.section ? root.section.login : ""
                    inputMethodHints: Qt.ImhNoAutoUppercase
                    onEdited: function (text) { root.section.login = text }
                }
                SignInTextField {
                    objectName: "security_password_field"
                    label: SecurityTexts.passwordField
                    secret: true
                    value: root.section ? root.section.password : ""
                    onEdited: function (text) { root.section.password = text }
                }
                ActionButton {
                    objectName: "security_password_save_button"
                    Layout.fillWidth: true
                    text: loginRow.configured ? SecurityTexts.updateLoginPassword : SecurityTexts.saveLoginPassword
                    enabled: root.section !== null && !root.section.savingPassword
                    busy: root.section !== null && root.section.savingPassword
                    onClicked: root.section.saveLoginPasswordAction()
                }
            }
        }
    }
}
