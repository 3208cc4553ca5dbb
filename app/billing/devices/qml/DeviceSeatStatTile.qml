// A figure of the devices panel: icon and label at the start, the value at
// the end, a rule below.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Item {
    id: tile

    property string icon
    property string label
    property string value

    implicitHeight: row.implicitHeight + 21

    RowLayout {
        id: row
        x: 0
        y: 10
        width: tile.width
        spacing: ThemeSizes.spaceM

        SymbolIcon {
            name: tile.icon
            size: 20
            color: ThemePalette.onSurfaceVariant
        }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: tile.label
            font.pixelSize: ThemeSizes.typeBody
            color: ThemePalette.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        PlainLabel {
            objectName: "seatStatValue"
            text: tile.value
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: ThemeSizes.veilXs
    }
}
