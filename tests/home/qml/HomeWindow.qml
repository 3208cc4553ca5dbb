// The home page in the shell's look: dark Material theme, mirrored in Arabic,
// under the navigation host that shows its sheets.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

ThemeRoot {
    id: root
    width: 530
    height: 940
    color: ThemePalette.homeBackground

    property alias host: nav.host
    property QtObject home: null
    property var trafficQuota: ({ hasData: false })
    property var trafficStats: ({})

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
