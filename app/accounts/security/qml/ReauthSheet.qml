// Route "security_reauth": confirm the sign-in once more in the one way that
// fits the account. A tap outside does not close it; Cancel closes it with false.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Item {
    id: root
    objectName: "reauthSheet"

    property QtObject route: null
    property ReauthSheetState sheet: null
    readonly property string method: sheet ? sheet.method : "unavailable"
    readonly property bool working: sheet !== null && (sheet.busy || sheet.sendingCode || sheet.importing)
    property bool firstFrameDone: false

    implicitHeight: column.implicitHeight + 48

    // The e-mail method sends its code once the dialog is on screen.
    Connections {
        target: root.Window.window
        enabled: !root.firstFrameDone && root.sheet !== null
        function onFrameSwapped() {
            root.firstFrameDone = true
            root.sheet.firstFrameShown()
        }
    }

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 0

        // Header.
        Item {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40

            SymbolIcon {
                anchors.fill: parent
                visible: root.method !== "google"
                size: 40
                color: ThemePalette.primary
                name: root.method === "email" ? "mail"
                    : root.method === "password" ? "password"
                    : root.method === "telegram" ? "telegram"
                    : root.method === "apple" ? "apple"
                    : root.method === "seedPhrase" ? "key" : "shield"
            }
            GoogleMark {
                anchors.centerIn: parent
                visible: root.method === "google"
                size: 32
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: SecurityTexts.reauthTitle
            font.pixelSize: 22
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            color: ThemePalette.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: SecurityTexts.reauthSubtitle
            font.pixelSize: 14
            wrapMode: Text.Wrap
            color: ThemePalette.onSurfaceVariant
            horizontalAlignment: Text.AlignLeft
        }

        Flickable {
            id: bodyScroller
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.preferredHeight: Math.min(body.implicitHeight,
                                             (root.Window.height > 0 ? root.Window.height : 810) * 0.92 - 260)
            contentWidth: width
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                width: bodyScroller.width
                spacing: 12

                PlainLabel {
                    objectName: "security_reauth_note"
                    Layout.fillWidth: true
                    visible: root.method !== "apple" && root.method !== "google"
                    text: {
                        const sheet = root.sheet
                        switch (root.method) {
                        case "email":
                            return sheet && sheet.codeSent ? SecurityTexts.looks.codeSentTo(sheet.accountEmail)
                                                           : SecurityTexts.looks.sendingCodeTo(sheet ? sheet.accountEmail : "")
                        case "password": return SecurityTexts.passwordNote
                        case "telegram": return SecurityTexts.telegramNote
                        case "seedPhrase": return SecurityTexts.seedNote
                        default: return SecurityTexts.unavailableNote
                        }
                    }
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                    color: ThemePalette.onSurface
                    horizontalAlignment: Text.AlignLeft
                }

                // Apple and Google: a note with the provider's mark.
                SectionCard {
                    Layout.fillWidth: true
                    visible: root.method === "apple" || root.method === "google"
                    implicitHeight: providerRow.implicitHeight + 24
                    RowLayout {
                        id: providerRow
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 10
                        SymbolIcon {
                            visible: root.method === "apple"
                            implicitWidth: 22
                            implicitHeight: 22
                            size: 22
                            name: "apple"
                            color: ThemePalette.onSurface
                        }
                        GoogleMark {
                            visible: root.method === "google"
                            size: 22
                        }
                        PlainLabel {
                            objectName: "security_reauth_provider_note"
                            Layout.fillWidth: true
                            text: root.method === "google" ? SecurityTexts.googleNote : SecurityTexts.appleNote
                            font.pixelSize: 15
                            wrapMode: Text.Wrap
                            color: ThemePalette.onSurface
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }

                SignInTextField {
                    objectName: "security_reauth_email_code_field"
                    visible: root.method === "email"
                    label: SecurityTexts.emailCodeField
                    value: root.sheet ? root.sheet.emailCode : ""
                    inputMethodHints: Qt.ImhDigitsOnly
                    onEdited: function (text) { root.sheet.emailCode = text }
                    onAccepted: root.sheet.confirmAction()
                }

                SignInTextField {
                    objectName: "security_reauth_login_field"
                    visible: root.method === "password"
                    label: SecurityTexts.usernameField
                    value: root.sheet ? root.sheet.login : ""
                    inputMethodHints: Qt.ImhNoAutoUppercase
                    onEdited: function (text) { root.sheet.login = text }
                }
                SignInTextField {
                    objectName: "security_reauth_password_field"
                    visible: root.method === "password"
                    label: SecurityTexts.passwordField
                    secret: true
                    value: root.sheet ? root.sheet.password : ""
                    onEdited: function (text) { root.sheet.password = text }
                    onAccepted: root.sheet.confirmAction()
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: root.method === "seedPhrase"
                    spacing: 8

                    TextArea {
                        id: seedArea
                        objectName: "security_reauth_seed_field"
                        property string value: root.sheet ? root.sheet.recoveryPhrase : ""
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(96, implicitHeight)
                        placeholderText: SecurityTexts.seedField
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 15
                        color: ThemePalette.onSurface
                        background: FieldFrame { field: seedArea }
                        Accessible.name: SecurityTexts.seedField
                        Component.onCompleted: text = value
                        onValueChanged: if (text !== value) text = value
                        onTextChanged: if (activeFocus && root.sheet) root.sheet.recoveryPhrase = text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: SecurityTexts.seedHint
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                        color: ThemePalette.onSurfaceVariant
                        horizontalAlignment: Text.AlignLeft
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        ActionButton {
                            objectName: "security_reauth_seed_import_button"
                            kind: "outlined"
                            small: true
                            glyph: "key"
                            text: SecurityTexts.importFile
                            enabled: root.sheet !== null && !root.sheet.busy && !root.sheet.importing
                            busy: root.sheet !== null && root.sheet.importing
                            onClicked: root.sheet.importRecoveryBackupAction()
                        }
                        ActionButton {
                            objectName: "security_reauth_seed_paste_button"
                            kind: "outlined"
                            small: true
                            text: SecurityTexts.pastePhrase
                            enabled: root.sheet !== null && !root.sheet.busy && !root.sheet.importing
                            onClicked: root.sheet.pasteRecoveryPhrase()
                        }
                    }
                }

                // The error box.
                Rectangle {
                    objectName: "security_reauth_error"
                    Layout.fillWidth: true
                    visible: root.sheet !== null && root.sheet.errorText !== ""
                    implicitHeight: errorRow.implicitHeight + 24
                    radius: 12
                    color: ThemePalette.errorContainer
                    RowLayout {
                        id: errorRow
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 10
                        SymbolIcon {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 20
                            implicitHeight: 20
                            size: 20
                            name: "warning"
                            color: ThemePalette.onErrorContainer
                        }
                        PlainLabel {
                            objectName: "security_reauth_error_text"
                            Layout.fillWidth: true
                            text: root.sheet ? root.sheet.errorText : ""
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                            color: ThemePalette.onErrorContainer
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }
            }
        }

        // Buttons: one right-aligned row when there is room, else stacked.
        GridLayout {
            id: buttons
            readonly property bool wide: column.width >= 340
            Layout.fillWidth: !wide
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 20
            columns: wide ? 3 : 1
            columnSpacing: 8
            rowSpacing: 8

            ActionButton {
                objectName: "security_reauth_cancel_button"
                Layout.row: buttons.wide ? 0 : 2
                Layout.column: 0
                Layout.fillWidth: !buttons.wide
                kind: "text"
                small: true
                text: SecurityTexts.cancel
                enabled: root.sheet !== null && !root.sheet.busy
                onClicked: root.sheet.cancel()
            }
            ActionButton {
                objectName: "security_reauth_resend_button"
                Layout.row: 0
                Layout.column: buttons.wide ? 1 : 0
                Layout.fillWidth: !buttons.wide
                visible: root.method === "email"
                kind: "outlined"
                small: true
                text: root.sheet && root.sheet.sendingCode ? SecurityTexts.sending : SecurityTexts.sendAgain
                enabled: root.sheet !== null && !root.sheet.sendingCode
                onClicked: root.sheet.sendCodeAction()
            }
            ActionButton {
                objectName: "security_reauth_submit_button"
                Layout.row: buttons.wide ? 0 : 1
                Layout.column: buttons.wide ? 2 : 0
                Layout.fillWidth: !buttons.wide
                visible: root.method !== "unavailable"
                small: true
                busy: root.sheet !== null && root.sheet.busy
                text: root.sheet && root.sheet.busy ? SecurityTexts.checking
                    : root.method === "telegram" ? SecurityTexts.openTelegram
                    : root.method === "apple" ? SecurityTexts.appleButton
                    : root.method === "google" ? SecurityTexts.googleButton
                    : SecurityTexts.continueButton
                enabled: !root.working
                onClicked: root.sheet.confirmAction()
            }
        }
    }
}
