// The home page in the shell's look, under the navigation host that shows its
// sheets.
import QtQuick
import Tavin.Settings
import Tavin.Home
import Tavin.Test

TestRoot {
    id: root
    height: 940
    color: ThemePalette.homeBackground

    property QtObject home: null
    property var trafficQuota: ({ hasData: false })
    property var trafficStats: ({})

    initialItem: HomePage {
        home: root.home
        trafficQuota: root.trafficQuota
        trafficStats: root.trafficStats
    }
}
