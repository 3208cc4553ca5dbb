// A button of the gate's screens drawn with plain items (Material's button
// background is a shader effect that the software scene graph leaves out):
// filled in the accent colour, tonal, or outlined, with an optional glyph.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Accounts

AbstractButton {
    id: button

    // "filled", "tonal" or "outlined".
    property string kind: "filled"
    property string glyph
    property int fontSize: 15

    readonly property color labelColor: !enabled ? Qt.rgba(1, 1, 1, 0.38)
                                       : kind === "filled" ? "white"
                                       : kind === "tonal" ? ThemePalette.onPrimaryContainer : ThemePalette.primary

    implicitHeight: 48
    implicitWidth: Math.max(120, label.implicitWidth + 40)
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: 12
        color: {
            if (button.kind === "filled")
                return button.enabled ? ThemePalette.seed : Qt.rgba(1, 1, 1, 0.12)
            if (button.kind === "tonal")
                return button.enabled ? Qt.rgba(1, 0.71, 0.66, 0.16) : Qt.rgba(1, 1, 1, 0.08)
            return "transparent"
        }
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: button.enabled ? ThemePalette.outline : Qt.rgba(1, 1, 1, 0.14)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: !button.enabled ? 0 : button.down ? 0.14 : (button.hovered ? 0.06 : 0)
        }
    }

    contentItem: Item {
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            SignInGlyph {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.glyph !== ""
                width: 18
                height: 18
                name: button.glyph
                color: button.labelColor
            }

            Label {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.availableWidth - (button.glyph !== "" ? 26 : 0))
                text: button.text
                font.pixelSize: button.fontSize
                font.weight: button.kind === "filled" ? Font.Bold : Font.Medium
                font.capitalization: Font.MixedCase
                color: button.labelColor
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
