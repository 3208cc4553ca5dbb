// The keyboard-focus ring: drawn inside the control's bounds (a ring outside
// would be cut by a clipping list), shown only for focus from the keyboard.
import QtQuick
import Tavin.Settings

Rectangle {
    objectName: "focusRing"
    // Any control with `visualFocus` (a Control or an AbstractButton).
    property var control: parent

    anchors.fill: parent
    color: "transparent"
    border.width: 2
    border.color: ThemePalette.focusRing
    visible: control && control.visualFocus === true
}
