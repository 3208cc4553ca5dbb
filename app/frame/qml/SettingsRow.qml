// One row of a settings card: icon, title, subtitle and a trailing control.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Item {
    id: row

    property string iconName
    property string title
    property string subtitle
    property bool showDivider: true
    default property alias trailing: trailingSlot.data

    Layout.fillWidth: true
    implicitHeight: Math.max(64, content.implicitHeight + 24)

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: ThemeSizes.spaceXl

        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            name: row.iconName
            size: 22
            color: ThemePalette.onSurfaceVariant
            mirrored: row.LayoutMirroring.enabled
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: ThemeSizes.space3xs

            PlainLabel {
                objectName: "rowTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: row.title
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.Medium
                color: ThemePalette.onSurface
                wrapMode: Text.Wrap
            }

            PlainLabel {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: row.subtitle
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }

        Item {
            id: trailingSlot
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }

    Rectangle {
        visible: row.showDivider
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: ThemeSizes.veilXs
    }
}
