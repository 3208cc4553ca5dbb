// The home screen alone in the application's window look, over a state the
// benchmark program hands in.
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
    property HomePageState homeState: null

    Material.theme: Material.Dark
    Material.primary: ThemePalette.seed
    Material.accent: ThemePalette.seed
    Material.background: ThemePalette.background
    Material.foreground: ThemePalette.onSurface

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Item {
            Loader {
                anchors.fill: parent
                active: root.homeState !== null
                sourceComponent: Component {
                    HomePage {
                        home: root.homeState
                    }
                }
            }
        }
    }
}
