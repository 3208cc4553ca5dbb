// The routing panel alone in the application's window: dark Material theme,
// mirrored in Arabic, the navigation host for its sheets. `homeState` is the
// HomePageState under test.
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
    property alias flick: flick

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
                state: homeState
            }
        }
    }
}
