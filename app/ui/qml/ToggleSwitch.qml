// A switch drawn with plain rectangles, as every control of the set (see
// ThemeRoot.qml), with the keyboard-focus ring. `text` is not drawn: it is the
// switch's accessible name, the title of the row it sits in.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

Switch {
    id: control

    padding: 0
    implicitWidth: 52
    implicitHeight: 32
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    // Space turns a Switch over; Enter and Return do the same here.
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()

    function activate() {
        if (!enabled)
            return
        toggle()
        toggled()
        clicked()
    }

    indicator: Rectangle {
        x: control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 52
        height: 32
        radius: ThemeSizes.radius2xl
        color: control.checked ? ThemePalette.seed : ThemePalette.surfaceContainerHigh
        border.width: control.checked ? 0 : 2
        border.color: ThemePalette.outline
        opacity: control.enabled ? 1 : 0.4

        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            property real size: control.checked ? 24 : 16
            x: control.visualPosition * (parent.width - 32) + (32 - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            width: size
            height: size
            radius: size / 2
            color: control.checked ? "white" : ThemePalette.outline

            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            Behavior on size { NumberAnimation { duration: 120 } }
        }

        FocusRing {
            control: control
            radius: parent.radius
        }
    }

    contentItem: Item {}
}
