// One statistics row: an icon, the label taking the free width and the
// value at the end; a thin divider below on request.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

Item {
    id: row

    property string icon
    property string label
    property string value
    property bool divider: false
    // Room at the end, to line up with rows that end in a copy button.
    property bool trailingGap: false

    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight) + 20 + (divider ? 1 : 0)

    SymbolIcon {
        id: glyph
        anchors.left: parent.left
        anchors.verticalCenter: labelText.verticalCenter
        name: row.icon
        size: 20
        color: ThemePalette.onSurfaceVariant
    }
    PlainLabel {
        id: labelText
        anchors.left: glyph.right
        anchors.leftMargin: ThemeSizes.spaceM
        anchors.top: parent.top
        anchors.topMargin: ThemeSizes.spaceM
        width: Math.min(implicitWidth, row.width * 0.45)
        text: row.label
        font.pixelSize: ThemeSizes.typeBody
        color: ThemePalette.onSurfaceVariant
        elide: Text.ElideRight
    }
    PlainLabel {
        id: valueText
        objectName: "infoValue"
        anchors.left: labelText.right
        anchors.leftMargin: ThemeSizes.spaceL
        anchors.right: parent.right
        anchors.rightMargin: row.trailingGap ? 44 : 0
        anchors.top: parent.top
        anchors.topMargin: ThemeSizes.spaceM
        text: row.value
        font.pixelSize: ThemeSizes.typeBody
        font.weight: Font.DemiBold
        color: ThemePalette.onSurface
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
    }
    Rectangle {
        visible: row.divider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: ThemeSizes.veilXs
    }
}
