// A figure of the devices panel: icon and label at the start, the value at
// the end, a rule below.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Item {
    id: tile

    property bool dark: true
    property string icon
    property string label
    property string value

    implicitHeight: row.implicitHeight + 21

    RowLayout {
        id: row
        x: 0
        y: 10
        width: tile.width
        spacing: 10

        SymbolIcon {
            name: tile.icon
            size: 20
            color: tile.dark ? ThemePalette.onSurfaceVariant : ThemePalette.onLightSurfaceVariant
        }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: tile.label
            font.pixelSize: 14
            color: tile.dark ? ThemePalette.onSurfaceVariant : ThemePalette.onLightSurfaceVariant
            wrapMode: Text.Wrap
        }
        PlainLabel {
            objectName: "seatStatValue"
            text: tile.value
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: tile.dark ? ThemePalette.onSurface : ThemePalette.onLightSurface
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: tile.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.08)
    }
}
