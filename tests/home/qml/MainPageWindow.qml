// The shell's look around the main page: the navigation host over a gate that
// shows the main page once the test has set the default UI host.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

Rectangle {
    id: root
    width: 530
    height: 810
    color: ThemePalette.background

    property alias host: nav.host
    property bool signedIn: false

    Material.theme: Material.Dark
    Material.primary: ThemePalette.seed
    Material.accent: ThemePalette.seed
    Material.background: ThemePalette.background
    Material.foreground: ThemePalette.onSurface
    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Item {
            Loader {
                anchors.fill: parent
                active: root.signedIn
                sourceComponent: Component {
                    MainPage {}
                }
            }
        }
    }
}
