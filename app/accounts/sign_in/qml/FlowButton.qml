// A tonal button of the sign-in flows, drawn with plain rectangles so it
// looks the same on every scene graph (Material's raised button draws its
// shadow with a shader the software renderer skips).
import QtQuick
import QtQuick.Controls
import Tavin.Settings

AbstractButton {
    id: button

    implicitWidth: Math.max(64, label.implicitWidth + 32)
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: 14
    font.weight: Font.DemiBold
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: height / 2
        color: !button.enabled ? Qt.rgba(1, 1, 1, 0.05)
             : button.down ? Qt.lighter(ThemePalette.surfaceContainerHigh, 1.35)
             : button.hovered ? Qt.lighter(ThemePalette.surfaceContainerHigh, 1.18)
             : ThemePalette.surfaceContainerHigh
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? ThemePalette.seed : Qt.rgba(1, 1, 1, 0.12)
    }

    contentItem: Text {
        id: label
        text: button.text
        font: button.font
        color: button.enabled ? ThemePalette.onSurface : Qt.rgba(1, 1, 1, 0.38)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
