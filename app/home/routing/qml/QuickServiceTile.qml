// One quick-service preset: its glyph in the accent colour, the name and the
// description; chosen tiles are tinted and outlined in the accent and ticked.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: tile

    property string name
    property string description
    property string glyph
    property color accent: ThemePalette.seed
    property bool selected: false
    property bool dark: true
    signal tapped()

    Accessible.role: Accessible.CheckBox
    Accessible.name: name
    Accessible.description: description
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onToggleAction: if (enabled) tapped()
    Accessible.onPressAction: if (enabled) tapped()

    implicitHeight: Math.max(column.implicitHeight + 24, 96)
    radius: 14
    color: selected ? Qt.rgba(accent.r, accent.g, accent.b, 0.16) : ThemePalette.surfaceContainerHigh
    border.color: selected ? accent : "transparent"
    border.width: selected ? 1.5 : 0

    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped()
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 4

        GlyphText {
            size: 22
            glyph: tile.glyph
            color: tile.accent
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: tile.name
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            visible: text !== ""
            text: tile.description
            font.pixelSize: 12
            color: ThemePalette.onSurfaceVariant
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
    }

    GlyphText {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        size: 14
        glyph: "✔"
        color: tile.accent
        visible: tile.selected
    }
}
