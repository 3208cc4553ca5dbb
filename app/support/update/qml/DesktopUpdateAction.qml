// The update button: compact in the banner, full-size with a status line on
// the update-required screen; its phase and progress come from its state.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

ColumnLayout {
    id: root

    // Null while the gate changes its view.
    required property DesktopUpdateActionState action
    readonly property bool compact: action !== null && action.compact

    spacing: ThemeSizes.spaceS

    ActionButton {
        objectName: "updateButton"
        Layout.fillWidth: !root.compact
        small: root.compact
        pill: root.compact
        text: root.action ? root.action.buttonText : ""
        glyph: root.action && root.action.busy ? "" : "system_update"
        glyphSize: root.compact ? 18 : 20
        busy: root.action !== null && root.action.busy
        enabled: root.action !== null && root.action.enabled
        onClicked: if (root.action) root.action.press()
    }

    PlainLabel {
        id: statusLine
        objectName: "updateStatusLine"
        Layout.fillWidth: true
        visible: text !== ""
        text: root.action ? root.action.statusLine : ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: ThemeSizes.typeBodyS
        color: ThemePalette.onSurfaceVariant

        // Each phase of the update is spoken once.
        Announcer {
            text: statusLine.text
        }
    }
}
