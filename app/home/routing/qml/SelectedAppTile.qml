// A chosen application in the VPN by app section, with its remove button
// (disabled and dimmed when it may not be removed).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

Rectangle {
    id: tile

    property var app: ({})
    signal removeClicked()

    implicitHeight: row.implicitHeight + 16
    radius: ThemeSizes.radiusL
    color: ThemePalette.surfaceContainerHigh

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: ThemeSizes.spaceM
        anchors.rightMargin: ThemeSizes.space2xs
        spacing: ThemeSizes.spaceM

        AppIconView {
            size: 36
            cornerRadius: ThemeSizes.radiusM
            iconUrl: tile.app.iconUrl || ""
            glyph: tile.app.glyph || ""
            glyphColor: tile.app.glyphColor || ThemePalette.seed
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: tile.app.name || ""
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
                text: tile.app.subtitle || ""
                font.pixelSize: ThemeSizes.typeCaption
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        ToolButton {
            objectName: "removeSelectedApp"
            Accessible.name: RoutingTexts.removeNamedApp.arg(tile.app.name || "")
            enabled: tile.app.removable === true
            opacity: enabled ? 1 : 0.35
            implicitWidth: 40
            implicitHeight: 40
            contentItem: GlyphText { size: 16; glyph: "✕"; color: ThemePalette.onSurfaceVariant }
            onClicked: tile.removeClicked()
        }
    }
}
