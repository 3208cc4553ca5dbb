// The keyboard and pointer face of a painted control (a circle, a card, a
// tile, a row built from shapes): a Tab stop with the control set's focus
// ring that clicks on a tap, Space, Enter and Return. A screen places its
// painted content as the face's children and names it through `text` (or
// Accessible.name); a choice sets `checkable` and `checked`, and its role.
import QtQuick
import QtQuick.Controls
import Tavin.Ui

AbstractButton {
    id: face

    // The ring follows the painted shape: half the size for a circle.
    property real ringRadius: ThemeSizes.radiusL
    // The pointing hand over the face while it can be pressed.
    property bool pointingCursor: false

    padding: 0
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    background: null
    contentItem: null
    Accessible.role: checkable ? Accessible.CheckBox : Accessible.Button
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked

    function activate() {
        if (!enabled)
            return;
        if (checkable)
            toggle();
        clicked();
    }

    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()

    HoverHandler {
        enabled: face.pointingCursor
        cursorShape: face.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    FocusRing {
        control: face
        radius: face.ringRadius
        z: 10
    }
}
