// The sign-in screen's e-mail code fields, either flow; loaded while that
// method is chosen (see SignInScreen.qml).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

ColumnLayout {
    id: fields
    readonly property SignInScreen screen: (parent as ScopedLoader).scope as SignInScreen

    spacing: ThemeSizes.spaceM

    SignInTextField {
        objectName: "emailField"
        label: SignInTexts.emailField
        value: fields.screen.form.email
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onEdited: function (text) { fields.screen.form.email = text }
    }

    ActionButton {
        objectName: "emailCodeButton"
        Layout.fillWidth: true
        kind: "tonal"
        text: fields.screen.form.emailCodeButtonLabel
        enabled: !fields.screen.form.busy && fields.screen.form.resendSecondsLeft < 1
        onClicked: fields.screen.form.requestEmailCode(false)
    }

    // A code went out: its field asks for the keys (the button counts down,
    // disabled, meanwhile; a screen reader would say each second).
    Connections {
        target: fields.screen.form
        function onEmailCodeSent(forRegistration) {
            if (!forRegistration)
                codeField.focus = true
        }
    }

    SignInTextField {
        id: codeField
        objectName: "emailCodeField"
        label: SignInTexts.emailCodeField
        value: fields.screen.form.emailCode
        inputMethodHints: Qt.ImhNoPredictiveText
        onEdited: function (text) { fields.screen.form.emailCode = text }
    }
}
