// The painted face of a button-like control, set as its background: a
// rounded fill and edge, a white veil while hovered or pressed, and the
// keyboard-focus ring. Screens give the colours; the parts stay here.
import QtQuick
import Tavin.Ui

Rectangle {
    id: face

    // The control the face belongs to (a background's parent is its control).
    property var control: parent
    property real hoverVeil: 0
    property real pressVeil: 0

    radius: ThemeSizes.radiusL

    Rectangle {
        anchors.fill: parent
        radius: face.radius
        color: "white"
        opacity: !face.control || !face.control.enabled ? 0
                 : face.control.down ? face.pressVeil : (face.control.hovered ? face.hoverVeil : 0)
        visible: opacity > 0
    }

    FocusRing {
        control: face.control
        radius: face.radius
    }
}
