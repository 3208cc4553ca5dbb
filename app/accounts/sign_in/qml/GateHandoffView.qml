// The gate's hand-off once signed in, loaded by its address (see AuthGate.qml).
import QtQuick
import Tavin.Ui
import Tavin.Accounts

PostAuthHandoff {
    mainPage: ((parent as ScopedLoader).scope as AuthGate).mainPage
}
