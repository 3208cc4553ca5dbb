// One bypass region: its flag, its label (bolder when chosen) and a check
// mark that fades in when chosen; a Tab stop that toggles on a tap, Space,
// Enter or Return. Disabled tiles ignore taps and keys, dimmed.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

PressableFace {
    id: tile

    property string code
    property string label
    property bool selected: false
    signal tapped()

    // A check box, checked while chosen (accessible_states.h); the state decides.
    readonly property int accessibleRole: Accessible.CheckBox
    readonly property bool accessibleChecked: selected
    text: label
    ringRadius: ThemeSizes.radiusXl
    implicitHeight: column.implicitHeight + 20
    opacity: enabled ? 1 : 0.5
    onClicked: tile.tapped()

    Rectangle {
        anchors.fill: parent
        radius: ThemeSizes.radiusXl
        color: tile.selected ? Qt.rgba(0xF5 / 255, 0x9E / 255, 0x0B / 255, 0.14) : ThemePalette.surfaceContainerHigh
        border.color: tile.selected ? Qt.rgba(0xF5 / 255, 0x9E / 255, 0x0B / 255, 0.7) : "transparent"
        border.width: 1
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
