// The routing panel alone in the application's window, the navigation host
// for its sheets. `homeState` is the HomePageState under test.
import QtQuick
import Tavin.Home
import Tavin.Test

TestRoot {
    id: root

    property alias flick: flick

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
            routing: homeState ? homeState.routing : null
        }
    }
}
