// A route with a title and one button, for what the bus shows of a route frame.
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
    }
}
