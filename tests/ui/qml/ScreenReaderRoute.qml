// A route with a title and one button, for what the bus shows of a route frame,
// and messages that must stay silent as it is made and as it goes: one in a
// hidden box, one with no text yet.
import QtQuick
import Tavin.Settings
import Tavin.Ui

Rectangle {
    property QtObject route: null
    implicitHeight: 240
    color: ThemePalette.surface

    Column {
        x: 16
        y: 16
        spacing: 8
        PlainLabel { text: "Choose location" }
        ActionButton { objectName: "routeButton"; text: "Nearest" }
        Rectangle {
            width: 100
            height: 20
            visible: false
            Item {
                anchors.fill: parent
                Announcer { text: "Not for now" }
            }
        }
        Item {
            width: 100
            height: 20
            Announcer { text: "" }
        }
    }
}
