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

    // The components below are made by loaders in other files, and Qt 6.4's
    // Loader cannot make bound components (ComponentBehavior: Bound): their
    // items reach the window by the window they are shown in.
    readonly property Component mainPageView: mainPage

    // The signed-in page the gate shows after its hand-off. Named by its
    // address, so its QML is not compiled for the first frame (the shell
    // compiles it in the background once that frame is shown).
    Component {
        id: mainPage

        Loader {
            objectName: "mainPageLoader"
            source: (ApplicationWindow.window as Main)?.appState.mainPageUrl ?? ""
        }
    }

    // The application below the version gate, made anew whenever the gate's
    // choice of view changes.
    Component {
        id: authGate

        AuthGate {
            mainPage: (ApplicationWindow.window as Main)?.mainPageView ?? null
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
