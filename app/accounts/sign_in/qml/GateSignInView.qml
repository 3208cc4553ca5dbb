// The gate's sign-in view, loaded by its address (see AuthGate.qml).
import QtQuick
import Tavin.Ui
import Tavin.Accounts

SignInScreen {
    form: ((parent as ScopedLoader).scope as AuthGate).gateState.form
}
