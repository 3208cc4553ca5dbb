// One labelled amount of the traffic section: the label small and bold, the
// value below it in the heaviest weight, in a thin-bordered rounded box.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: cell

    property string label
    property string value

    implicitHeight: column.implicitHeight + 24
    radius: ThemeSizes.radiusL
    color: "transparent"
    border.width: 1
    border.color: ThemeSizes.veilM

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: ThemeSizes.spaceL
        spacing: ThemeSizes.space2xs

        PlainLabel {
            width: parent.width
            text: cell.label
            font.pixelSize: ThemeSizes.typeCaption
            font.weight: Font.Bold
            color: ThemePalette.onSurfaceVariant
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
        PlainLabel {
            objectName: "trafficStatValue"
            width: parent.width
            text: cell.value
            font.pixelSize: ThemeSizes.typeTitleL
            font.weight: Font.Black
            color: ThemePalette.onSurface
            // An amount reads left to right; it still starts on the label's side.
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
    }
}
