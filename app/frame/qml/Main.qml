// The application shell: the one fixed, dark window around the client
// version gate and the authentication gate. The window manager shows it.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts
import Tavin.Support
import Tavin.Frame

ApplicationWindow {
    id: window

    required property VpnAppState appState
    readonly property QtObject uiHost: appState.uiHost

    visible: false
    width: appState.windowWidth
    height: appState.windowHeight
    title: AppTexts.windowTitle

    Material.theme: Material.Dark
    Material.background: ThemePalette.background

    // The signed-in page the gate shows after its hand-off. Named by its
    // address, so its QML is not compiled for the first frame (the shell
    // compiles it in the background once that frame is shown).
    // Its own id: inside AuthGate `mainPage` names the gate's property, so
    // `mainPage: mainPage` would bind that property to itself.
    Component {
        id: mainPageComponent

        Loader {
            objectName: "mainPageLoader"
            source: window.appState.mainPageUrl
        }
    }

    // The application below the version gate, made anew whenever the gate's
    // choice of view changes.
    Component {
        id: authGate

        AuthGate {
            mainPage: mainPageComponent
        }
    }

    // Arabic lays the shell out right to left; painted items opt out themselves.
    ThemeRoot {
        anchors.fill: parent
        rightToLeft: window.appState.rightToLeft

        NavigationHost {
            id: navigation
            anchors.fill: parent
            host: window.appState.uiHost
            Component.onCompleted: window.appState.setNavigator(navigation.stack)

            initialItem: ClientVersionGate {
                host: navigation.host
                authGate: authGate
            }
        }
    }
}
