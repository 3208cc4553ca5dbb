// One bypass region: its flag, its label (bolder when chosen) and a check
// mark that fades in when chosen. Disabled tiles ignore taps, dimmed.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: tile

    property string code
    property string label
    property bool selected: false
    signal tapped()

    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onToggleAction: if (enabled) tapped()
    Accessible.onPressAction: if (enabled) tapped()

    implicitHeight: column.implicitHeight + 20
    radius: ThemeSizes.radiusXl
    color: selected ? Qt.rgba(0xF5 / 255, 0x9E / 255, 0x0B / 255, 0.14) : ThemePalette.surfaceContainerHigh
    border.color: selected ? Qt.rgba(0xF5 / 255, 0x9E / 255, 0x0B / 255, 0.7) : "transparent"
    border.width: 1
    opacity: enabled ? 1 : 0.5

    MouseArea {
        anchors.fill: parent
        enabled: tile.enabled
        onClicked: tile.tapped()
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: ThemeSizes.spaceS
        spacing: ThemeSizes.spaceXs

        CountryFlag {
            objectName: "regionFlag"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 28
            implicitHeight: 20
            code: tile.code
        }

        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: tile.label
            font.pixelSize: ThemeSizes.typeBodyS
            font.weight: tile.selected ? Font.Bold : Font.Normal
            color: tile.enabled ? ThemePalette.onSurface : ThemePalette.onSurfaceVariant
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    GlyphText {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: ThemeSizes.spaceXs
        size: 14
        glyph: "✔"
        color: ThemePalette.highlight
        opacity: tile.selected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
