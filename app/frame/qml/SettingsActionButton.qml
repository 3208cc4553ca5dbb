// A full-width action of the settings screen: filled in the accent colour,
// or outlined; a small progress ring takes the icon's place while busy.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui

Button {
    id: button

    property string iconName
    property bool filled: false
    property bool busy: false
    readonly property color contentColor: !enabled ? ThemePalette.onSurfaceVariant
                                          : filled ? "white" : ThemePalette.primary

    implicitHeight: 48
    flat: true

    background: Rectangle {
        radius: 12
        color: button.filled ? (button.enabled ? (button.down ? Qt.darker(ThemePalette.seed, 1.15) : ThemePalette.seed)
                                               : Qt.rgba(1, 1, 1, 0.08))
                             : (button.down ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
        border.width: button.filled ? 0 : 1
        border.color: button.enabled ? ThemePalette.outline : Qt.rgba(1, 1, 1, 0.14)
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            opacity: button.enabled ? 1 : 0.7

            Item {
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter

                SymbolIcon {
                    anchors.fill: parent
                    visible: !button.busy
                    name: button.iconName
                    size: 20
                    color: button.contentColor
                    mirrored: button.LayoutMirroring.enabled
                }

                Spinner {
                    anchors.fill: parent
                    visible: button.busy
                    running: visible
                    size: 20
                    color: button.contentColor
                }
            }

            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font.pixelSize: 15
                font.weight: Font.Medium
                color: button.contentColor
            }
        }
    }
}
