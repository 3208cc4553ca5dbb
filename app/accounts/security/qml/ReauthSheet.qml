// Route "accounts.reauth": confirm the sign-in once more in the one way that
// fits the account. A tap outside does not close it; Cancel (and Escape, while
// Cancel is enabled) closes it with false. It opens with the focus on the
// method's first field, else its first button, inside the named dialog.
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
    readonly property string title: SecurityTexts.reauthTitle
    objectName: "reauthSheet"

    property QtObject route: null
    property ReauthSheetState sheet: null
    readonly property string method: sheet ? sheet.method : "unavailable"
    readonly property bool working: sheet !== null && (sheet.busy || sheet.sendingCode || sheet.importing)
    property bool firstFrameDone: false

    implicitHeight: column.implicitHeight + 48

    // Escape is this dialog's Cancel, before the window's Escape (which
    // leaves a held route open) sees it.
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
    Keys.onEscapePressed: if (root.sheet) root.sheet.cancel()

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
            Layout.topMargin: ThemeSizes.spaceL
            text: SecurityTexts.reauthTitle
            font.pixelSize: ThemeSizes.typeHeadline
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            color: ThemePalette.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: ThemeSizes.spaceXs
            text: SecurityTexts.reauthSubtitle
            font.pixelSize: ThemeSizes.typeBody
            wrapMode: Text.Wrap
            color: ThemePalette.onSurfaceVariant
            horizontalAlignment: Text.AlignLeft
        }

        Flickable {
            id: bodyScroller
            Layout.fillWidth: true
            Layout.topMargin: ThemeSizes.space2xl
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
                spacing: ThemeSizes.spaceL

                PlainLabel {
                    id: note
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
                    font.pixelSize: ThemeSizes.typeBodyL
                    wrapMode: Text.Wrap
                    color: ThemePalette.onSurface
                    horizontalAlignment: Text.AlignLeft

                    // The code's way: being sent, then sent.
                    Announcer {
                        active: root.method === "email"
                        text: note.text
                    }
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
                        spacing: ThemeSizes.spaceM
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
                            font.pixelSize: ThemeSizes.typeBodyL
                            wrapMode: Text.Wrap
                            color: ThemePalette.onSurface
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }

                SignInTextField {
                    objectName: "security_reauth_email_code_field"
                    visible: root.method === "email"
                    focus: root.method === "email"
                    label: SecurityTexts.emailCodeField
                    value: root.sheet ? root.sheet.emailCode : ""
                    inputMethodHints: Qt.ImhDigitsOnly
                    onEdited: function (text) { root.sheet.emailCode = text }
                    onAccepted: root.sheet.confirmAction()
                }

                SignInTextField {
                    objectName: "security_reauth_login_field"
                    visible: root.method === "password"
                    focus: root.method === "password"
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

                ReauthSeedPhrase {
                    Layout.fillWidth: true
                    visible: root.method === "seedPhrase"
                    fieldFocus: root.method === "seedPhrase"
                    sheet: root.sheet
                }

                // The error box.
                ReauthErrorBox {
                    Layout.fillWidth: true
                    visible: root.sheet !== null && root.sheet.errorText !== ""
                    sheet: root.sheet
                }
            }
        }

        // Buttons: one row at the end of the reading direction when their
        // labels fit in it, else stacked across the width (long labels in
        // some languages). Placed by hand: a GridLayout does not lay its
        // items out again when their rows and columns change.
        Item {
            id: buttons
            objectName: "security_reauth_buttons"
            readonly property bool showsResend: root.method === "email"
            readonly property bool showsSubmit: root.method !== "unavailable"
            readonly property real spacing: ThemeSizes.spaceS
            readonly property real rowWidth: cancelButton.implicitWidth
                + (showsResend ? spacing + resendButton.implicitWidth : 0)
                + (showsSubmit ? spacing + submitButton.implicitWidth : 0)
            readonly property bool wide: rowWidth <= width
            readonly property bool mirrored: LayoutMirroring.enabled
            // Reading order in the row; top to bottom when stacked.
            readonly property var rowOrder: [cancelButton, resendButton, submitButton]
            readonly property var stackOrder: [resendButton, submitButton, cancelButton]

            function shown(button) {
                return button === cancelButton || (button === resendButton ? showsResend : showsSubmit)
            }
            // The row's width from `button` to its end.
            function tail(button) {
                let sum = 0
                for (let i = rowOrder.indexOf(button) + 1; i < rowOrder.length; ++i) {
                    if (shown(rowOrder[i]))
                        sum += spacing + rowOrder[i].implicitWidth
                }
                return sum
            }
            function xOf(button) {
                if (!wide)
                    return 0
                return mirrored ? tail(button) : width - tail(button) - button.implicitWidth
            }
            function yOf(button) {
                if (wide)
                    return 0
                let y = 0
                for (let i = 0; i < stackOrder.indexOf(button); ++i) {
                    if (shown(stackOrder[i]))
                        y += stackOrder[i].implicitHeight + spacing
                }
                return y
            }

            Layout.fillWidth: true
            Layout.topMargin: ThemeSizes.space4xl
            implicitHeight: wide ? cancelButton.implicitHeight : yOf(cancelButton) + cancelButton.implicitHeight

            // Tab (and a screen reader's reading) follows the items' order,
            // which is the order shown: Cancel first in the row, last in the
            // stack (held by one of two empty items at the buttons' origin).
            Item { id: cancelFirst }

            ActionButton {
                id: cancelButton
                objectName: "security_reauth_cancel_button"
                parent: buttons.wide ? cancelFirst : cancelLast
                x: buttons.xOf(cancelButton)
                y: buttons.yOf(cancelButton)
                width: buttons.wide ? implicitWidth : buttons.width
                kind: "text"
                small: true
                text: SecurityTexts.cancel
                enabled: root.sheet !== null && !root.sheet.busy
                // With nothing else to act on, the dialog opens on it.
                focus: root.method === "unavailable"
                onClicked: root.sheet.cancel()
            }
            ActionButton {
                id: resendButton
                objectName: "security_reauth_resend_button"
                x: buttons.xOf(resendButton)
                y: buttons.yOf(resendButton)
                width: buttons.wide ? implicitWidth : buttons.width
                visible: buttons.showsResend
                kind: "outlined"
                small: true
                text: root.sheet && root.sheet.sendingCode ? SecurityTexts.sending : SecurityTexts.sendAgain
                enabled: root.sheet !== null && !root.sheet.sendingCode
                onClicked: root.sheet.sendCodeAction()
            }
            ActionButton {
                id: submitButton
                objectName: "security_reauth_submit_button"
                x: buttons.xOf(submitButton)
                y: buttons.yOf(submitButton)
                width: buttons.wide ? implicitWidth : buttons.width
                visible: buttons.showsSubmit
                small: true
                // The providers' confirmations have no field: the dialog opens on it.
                focus: root.method === "telegram" || root.method === "apple" || root.method === "google"
                busy: root.sheet !== null && root.sheet.busy
                text: root.sheet && root.sheet.busy ? SecurityTexts.checking
                    : root.method === "telegram" ? SecurityTexts.openTelegram
                    : root.method === "apple" ? SecurityTexts.appleButton
                    : root.method === "google" ? SecurityTexts.googleButton
                    : SecurityTexts.continueButton
                enabled: !root.working
                onClicked: root.sheet.confirmAction()
            }

            Item { id: cancelLast }
        }
    }
}
