// The shell's look around the authentication gate: dark Material theme,
// mirrored in Arabic, the navigation host with the gate as its first page.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Rectangle {
    id: root
    width: 530
    height: 810
    color: ThemePalette.background

    property alias host: nav.host

    Material.theme: Material.Dark
    Material.primary: ThemePalette.seed
    Material.accent: ThemePalette.seed
    Material.background: ThemePalette.background
    Material.foreground: ThemePalette.onSurface
    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    Component {
        id: mainPageStandIn
        Rectangle {
            objectName: "mainPageStandIn"
            color: ThemePalette.background
        }
    }

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: AuthGate {
            mainPage: mainPageStandIn
        }
    }
}
