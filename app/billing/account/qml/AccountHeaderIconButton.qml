// A button of the account screen's header: a 36 × 36 rounded square of white
// at 16 % with a white 20 px icon; the whole square takes the tap.
import QtQuick
import QtQuick.Controls
import Tavin.Ui

AbstractButton {
    id: button

    property string symbol
    property string tooltip

    implicitWidth: 36
    implicitHeight: 36
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: Rectangle {
        radius: ThemeSizes.radiusM
        color: Qt.rgba(1, 1, 1, button.down ? 0.26 : button.hovered ? 0.22 : 0.16)
    }

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            name: button.symbol
            size: 20
            color: "white"
            mirrored: button.LayoutMirroring.enabled
        }
    }

    FocusRing {
        control: button
        radius: ThemeSizes.radiusM
    }

    HintToolTip {
        visible: button.hovered && button.tooltip !== ""
        text: button.tooltip
    }
}
