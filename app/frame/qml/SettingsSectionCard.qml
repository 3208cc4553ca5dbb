// A section of the settings screen: icon tile, title and subtitle above its rows.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

SectionCard {
    id: card

    property string title
    property string subtitle
    property string iconName
    default property alias child: body.data

    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: ThemeSizes.space2xl
        spacing: ThemeSizes.spaceL

        RowLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceL

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 40
                implicitHeight: 40
                radius: ThemeSizes.radiusL
                color: ThemePalette.primaryContainer

                SymbolIcon {
                    anchors.centerIn: parent
                    name: card.iconName
                    size: 22
                    color: ThemePalette.onPrimaryContainer
                    mirrored: card.LayoutMirroring.enabled
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: ThemeSizes.space3xs

                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: card.title
                    font.pixelSize: ThemeSizes.typeTitle
                    font.weight: Font.DemiBold
                    color: ThemePalette.onSurface
                    wrapMode: Text.Wrap
                }

                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    visible: text !== ""
                    text: card.subtitle
                    font.pixelSize: ThemeSizes.typeBodyS
                    color: ThemePalette.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }

        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 0
        }
    }
}
