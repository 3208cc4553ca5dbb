// The sign-in screen's login and password fields, either flow; loaded while
// that method is chosen (see SignInScreen.qml).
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
        objectName: "loginField"
        label: fields.screen.registering ? SignInTexts.usernameField : SignInTexts.usernameOrEmailField
        value: fields.screen.form.login
        inputMethodHints: Qt.ImhNoAutoUppercase
        onEdited: function (text) { fields.screen.form.login = text }
    }
    SignInTextField {
        objectName: "passwordField"
        label: SignInTexts.passwordField
        secret: true
        value: fields.screen.form.password
        onEdited: function (text) { fields.screen.form.password = text }
    }
    SignInTextField {
        objectName: "confirmPasswordField"
        visible: fields.screen.registering
        label: SignInTexts.confirmPasswordField
        secret: true
        value: fields.screen.form.confirmPassword
        onEdited: function (text) { fields.screen.form.confirmPassword = text }
    }
    SignInTextField {
        objectName: "optionalEmailField"
        visible: fields.screen.registering
        label: SignInTexts.optionalEmailField
        value: fields.screen.form.optionalEmail
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onEdited: function (text) { fields.screen.form.optionalEmail = text }
    }
    Label {
        Layout.fillWidth: true
        visible: fields.screen.registering
        text: SignInTexts.optionalEmailHelp
        wrapMode: Text.Wrap
        maximumLineCount: 4
        font.pixelSize: ThemeSizes.typeCaption
        color: ThemePalette.onSurfaceVariant
    }
    SignInInfoNote {
        Layout.fillWidth: true
        visible: fields.screen.registering
        text: SignInTexts.optionalEmailNote
    }
    ActionButton {
        objectName: "auth_register_email_code_button"
        Layout.fillWidth: true
        visible: fields.screen.registering
        kind: "outlined"
        glyph: "mail"
        glyphSize: 18
        text: fields.screen.form.emailCodeButtonLabel
        enabled: !fields.screen.form.busy && fields.screen.form.optionalEmail.trim() !== ""
                 && fields.screen.form.resendSecondsLeft < 1
        onClicked: fields.screen.form.requestEmailCode(true)
    }
    // A code went out: its field asks for the keys (the button counts down,
    // disabled, meanwhile; a screen reader would say each second).
    Connections {
        target: fields.screen.form
        function onEmailCodeSent(forRegistration) {
            if (forRegistration)
                registrationCodeField.focus = true
        }
    }

    SignInTextField {
        id: registrationCodeField
        objectName: "registrationCodeField"
        visible: fields.screen.registering && fields.screen.form.registrationCodeSent
        label: SignInTexts.emailConfirmationCodeField
        value: fields.screen.form.registrationCode
        inputMethodHints: Qt.ImhNoPredictiveText
        onEdited: function (text) { fields.screen.form.registrationCode = text }
    }
}
