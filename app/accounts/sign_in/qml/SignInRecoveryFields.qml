// The sign-in screen's recovery phrase panel, either flow; loaded while that
// method is chosen (see SignInScreen.qml).
import QtQuick
import Tavin.Ui
import Tavin.Accounts

RecoveryPhrasePanel {
    readonly property SignInScreen screen: (parent as ScopedLoader).scope as SignInScreen

    objectName: "recoveryPanel"
    form: screen.form
    registering: screen.registering
}
