// A sheet with two buttons, opened over the walk window's gate.
import QtQuick
import Tavin.Settings
import Tavin.Ui

Rectangle {
    property QtObject route: null
    property int clicks: 0
    implicitHeight: 200
    color: ThemePalette.surfaceContainer

    Column {
        x: 16
        y: 16
        spacing: 8
        ActionButton { objectName: "sheetApply"; text: "Apply"; onClicked: parent.parent.clicks++ }
        ActionButton { objectName: "sheetClose"; kind: "text"; text: "Close"; onClicked: parent.parent.route.close() }
    }
}
