// A sheet with two buttons over a scrolled list, opened over the walk
// window's gate.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: sheet
    property QtObject route: null
    property int clicks: 0
    implicitHeight: 240
    color: ThemePalette.surfaceContainer

    Column {
        x: 16
        y: 16
        spacing: 8
        ActionButton { objectName: "sheetApply"; text: "Apply"; onClicked: sheet.clicks++ }
        ActionButton { objectName: "sheetClose"; kind: "text"; text: "Close"; onClicked: sheet.route.close() }
    }

    Flickable {
        objectName: "sheetList"
        x: 200
        width: 120
        height: 200
        contentHeight: 600
        clip: true
        ScrollBar.vertical: ScrollBar { objectName: "sheetScrollBar"; policy: ScrollBar.AlwaysOn }
    }
}
