// A selectable chip of the sign-in form: compact for the method chips,
// regular for the flow toggle. A tap also reports on the selected chip.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

AbstractButton {
    id: chip

    property string label
    property bool selected: false
    property bool compact: false

    implicitWidth: Math.max(80, implicitContentWidth + 24)
    implicitHeight: Math.max(compact ? 38 : 42, implicitContentHeight + 12)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // Role and checked state kept over the button's own (accessible_states.h).
    readonly property int accessibleRole: Accessible.RadioButton
    readonly property bool accessibleChecked: selected
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checked: selected

    background: ControlFace {
        radius: ThemeSizes.radiusL
        color: chip.selected ? Qt.rgba(ThemePalette.seed.r, ThemePalette.seed.g, ThemePalette.seed.b, 0.28)
                             : (chip.hovered ? ThemeSizes.veilXs : ThemeSizes.veil3xs)
        border.width: chip.selected ? 2 : 1
        border.color: chip.selected ? ThemePalette.seed : ThemeSizes.veilL
        opacity: chip.enabled ? 1 : 0.5

        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
        Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }

    contentItem: Text {
        text: chip.label
        color: chip.selected ? ThemePalette.onSurface : ThemePalette.onSurfaceVariant
        font.pixelSize: chip.compact ? 13 : 14
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        fontSizeMode: Text.Fit
        minimumPixelSize: 10

        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }
}
