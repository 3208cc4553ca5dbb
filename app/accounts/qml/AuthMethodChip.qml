// A selectable chip of the sign-in form: compact for the method chips,
// regular for the sign-in / create-account toggle. A tap reports also on the
// chip that is already selected.
import QtQuick
import QtQuick.Controls
import Tavin.Settings

AbstractButton {
    id: chip

    property string label
    property bool selected: false
    property bool compact: false

    implicitHeight: compact ? 38 : 42
    implicitWidth: 96
    padding: 6
    hoverEnabled: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checked: selected

    background: Rectangle {
        radius: chip.compact ? 12 : 14
        color: chip.selected ? Qt.rgba(0.86, 0.15, 0.15, 0.32)
                             : (chip.down ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(1, 1, 1, chip.hovered ? 0.07 : 0.04))
        border.width: chip.selected ? 1.5 : 1
        border.color: chip.selected ? ThemePalette.primary : Qt.rgba(1, 1, 1, 0.12)
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }

    contentItem: Label {
        text: chip.label
        font.pixelSize: chip.compact ? 13 : 14
        font.weight: Font.Bold
        font.capitalization: Font.MixedCase
        color: chip.selected ? ThemePalette.onPrimaryContainer : ThemePalette.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        fontSizeMode: Text.Fit
        minimumPixelSize: 9
        elide: Text.ElideRight
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }
}
