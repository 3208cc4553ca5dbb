// The routing panel alone in the application's window: dark Material theme,
// mirrored in Arabic, the navigation host for its sheets. `homeState` is the
// HomePageState under test.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

ThemeRoot {
    id: root
    width: 530
    height: 810

    property alias host: nav.host
    property alias flick: flick

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Flickable {
            id: flick
            objectName: "panelFlick"
            contentHeight: panel.implicitHeight + 40
            clip: true
            AppsAndWebsitesPanel {
                id: panel
                objectName: "routingPanel"
                x: 20
                y: 20
                width: flick.width - 40
                home: homeState
            }
        }
    }
}
