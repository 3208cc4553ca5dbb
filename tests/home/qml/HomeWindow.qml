// The home page in the shell's look: dark Material theme, mirrored in Arabic,
// under the navigation host that shows its sheets.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

Rectangle {
    id: root
    width: 530
    height: 940
    color: ThemePalette.homeBackground

    property alias host: nav.host
    property QtObject home: null
    property var trafficQuota: ({ hasData: false })
    property var trafficStats: ({})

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
        initialItem: HomePage {
            home: root.home
            trafficQuota: root.trafficQuota
            trafficStats: root.trafficStats
        }
    }
}
