// A switch row: icon, title and state text, and a switch (a ring while the
// change runs). The switch is rebound to `value` after every toggle, so it
// shows what the session holds, not what was clicked.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Rectangle {
    id: row

    property bool value: false
    property bool busy: false
    property bool loaded: false
    // False while the value is not known: the switch is disabled.
    property bool changeable: loaded
    property string title
    property string loadingText
    property string enabledText
    property string disabledText

    signal changed(bool value)

    implicitHeight: content.implicitHeight + 24
    radius: ThemeSizes.radiusXl
    color: "transparent"
    border.width: 1
    border.color: ThemeSizes.veilM

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: ThemeSizes.spaceL
        spacing: ThemeSizes.spaceL

        SymbolIcon {
            name: "autorenew"
            size: 22
            color: row.value ? ThemePalette.success : ThemePalette.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.space3xs
            PlainLabel {
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.Bold
                color: ThemePalette.onSurface
                wrapMode: Text.Wrap
            }
            PlainLabel {
                objectName: "autoRenewState"
                Layout.fillWidth: true
                text: !row.loaded ? row.loadingText : row.value ? row.enabledText : row.disabledText
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        Spinner {
            objectName: "autoRenewBusy"
            visible: row.busy
            running: visible
            size: 22
        }
        ToggleSwitch {
            id: toggle
            objectName: "autoRenewSwitch"
            text: row.title
            visible: !row.busy
            enabled: row.changeable
            checked: row.value
            onToggled: {
                const wanted = checked
                checked = Qt.binding(function () { return row.value })
                row.changed(wanted)
            }
        }
    }
}
