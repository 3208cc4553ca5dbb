// One quick-service preset: its glyph in the accent colour, the name and the
// description; chosen tiles are tinted and outlined in the accent and ticked.
// A Tab stop that toggles on a tap, Space, Enter or Return.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

PressableFace {
    id: tile

    property string name
    property string description
    property string glyph
    property color accent: ThemePalette.seed
    property bool selected: false
    signal tapped()

    // A check box, checked while chosen (accessible_states.h); the state decides.
    readonly property int accessibleRole: Accessible.CheckBox
    readonly property bool accessibleChecked: selected
    text: name
    Accessible.description: description
    ringRadius: ThemeSizes.radiusXl
    implicitHeight: Math.max(column.implicitHeight + 24, 96)
    onClicked: tile.tapped()

    Rectangle {
        anchors.fill: parent
        radius: ThemeSizes.radiusXl
        color: tile.selected ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.16)
                             : ThemePalette.surfaceContainerHigh
        border.color: tile.selected ? tile.accent : "transparent"
        border.width: tile.selected ? 1.5 : 0
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: ThemeSizes.spaceL
        spacing: ThemeSizes.space2xs

        GlyphText {
            size: 22
            glyph: tile.glyph
            color: tile.accent
        }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: tile.name
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            visible: text !== ""
            text: tile.description
            font.pixelSize: ThemeSizes.typeCaption
            color: ThemePalette.onSurfaceVariant
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
    }

    GlyphText {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: ThemeSizes.spaceS
        size: 14
        glyph: "✔"
        color: tile.accent
        visible: tile.selected
    }
}
