// A button of the account screen's header: a 36 × 36 rounded square of white
// at 16 % (lighter while hovered or pressed) with a white 20 px icon; the whole
// square takes the tap.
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

    background: ControlFace {
        radius: ThemeSizes.radiusM
        color: ThemeSizes.veilXl
        hoverVeil: ThemeSizes.veilXs.a
        pressVeil: ThemeSizes.veilM.a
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

    HintToolTip {
        visible: button.hovered && button.tooltip !== ""
        text: button.tooltip
    }
}
