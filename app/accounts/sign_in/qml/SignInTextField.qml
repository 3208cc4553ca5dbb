// A text field of the sign-in form. Typing writes to the state (edited);
// a change from the state comes back through `value`, never as a binding on
// `text`, which typing would break. Its frame is Tavin.Ui's field frame.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

TextField {
    id: field

    property string label
    property string value
    property bool secret: false
    signal edited(string text)

    Layout.fillWidth: true
    placeholderText: label
    echoMode: secret ? TextInput.Password : TextInput.Normal
    font.pixelSize: ThemeSizes.typeBodyL
    selectByMouse: true
    leftPadding: ThemeSizes.spaceL
    rightPadding: ThemeSizes.spaceL
    topPadding: ThemeSizes.spaceL
    bottomPadding: ThemeSizes.spaceL
    color: ThemePalette.onSurface
    Material.accent: ThemePalette.primary
    background: FieldFrame {
        implicitWidth: 120
    }
    Accessible.name: label
    // Kept where Qt clears the name of a password field (accessible_states.h).
    readonly property string accessibleName: label

    Component.onCompleted: text = value
    onValueChanged: if (text !== value) text = value
    onTextEdited: edited(text)
}
