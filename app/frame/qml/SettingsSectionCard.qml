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
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 40
                implicitHeight: 40
                radius: 12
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
                spacing: 2

                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: card.title
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: ThemePalette.onSurface
                    wrapMode: Text.Wrap
                }

                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    visible: text !== ""
                    text: card.subtitle
                    font.pixelSize: 13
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
