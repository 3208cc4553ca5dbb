// A choice chip: a pill outlined in white, tinted in the seed colour with a
// bold label when chosen. Space, Enter and Return activate it.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

AbstractButton {
    id: chip

    property bool chosen: false
    property int fontSize: ThemeSizes.typeBodyS
    property real cornerRadius: ThemeSizes.radius4xl

    horizontalPadding: ThemeSizes.spaceL
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(40, implicitContentHeight + 16)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // One choice of several, checked exactly while chosen: the role and the
    // state kept over the button's own (accessible_states.h).
    readonly property int accessibleRole: Accessible.RadioButton
    readonly property bool accessibleChecked: chosen
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: chosen
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Text {
        text: chip.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        font.pixelSize: chip.fontSize
        font.weight: chip.chosen ? Font.Bold : Font.Normal
        color: chip.chosen ? ThemePalette.onSeedSoft : ThemePalette.onSurfaceVariant
        opacity: chip.enabled ? 1 : 0.6
        Component.onCompleted: TextDirection.follow(this)
    }

    background: Rectangle {
        radius: chip.cornerRadius
        color: chip.chosen ? Qt.rgba(ThemePalette.seed.r, ThemePalette.seed.g, ThemePalette.seed.b, 0.22) : "transparent"
        border.width: 1
        border.color: chip.chosen ? ThemePalette.seed : ThemeSizes.veilL

        FocusRing {
            control: chip
            radius: parent.radius
        }
    }
}
