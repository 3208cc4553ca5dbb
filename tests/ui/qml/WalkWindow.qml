// A window with the navigation host around a gate of the control set, for
// the keyboard walk: each control counts its clicks. `faults` adds what the
// walk must catch: a button no Tab reaches and a Tab stop with no ring.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

ThemeRoot {
    id: root
    width: 420
    height: 720

    property alias host: nav.host
    property bool faults: false
    property var clicks: ({})

    function count(name) {
        const next = Object.assign({}, clicks)
        next[name] = (next[name] || 0) + 1
        clicks = next
    }

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Rectangle {
            objectName: "gate"
            color: ThemePalette.background

            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8

                PlainLabel { objectName: "title"; text: "Tavin 5G: لا تتضمن باقة بيانات مدمجة" }
                ActionButton { objectName: "action"; text: "Top up"; onClicked: root.count(objectName) }
                IconButton { objectName: "icon"; glyph: "close"; tooltip: "Close"; onClicked: root.count(objectName) }
                Row {
                    spacing: 8
                    Repeater {
                        model: ["Month", "Year"]
                        Chip {
                            required property string modelData
                            objectName: "chip" + modelData
                            text: modelData
                            chosen: root.clicks["chip" + modelData] > 0
                            onClicked: root.count(objectName)
                        }
                    }
                }
                ToggleSwitch { objectName: "switch"; text: "Leak protection"; onToggled: root.count(objectName) }
                TextField { objectName: "field"; width: 200; Accessible.name: "Promo code"; background: FieldFrame {} }
                PressableFace {
                    objectName: "circle"
                    width: 96
                    height: 96
                    ringRadius: 48
                    text: "Connect"
                    onClicked: root.count(objectName)
                    Rectangle { anchors.fill: parent; radius: 48; color: ThemePalette.seed }
                }
                PressableFace {
                    objectName: "row"
                    width: parent.width
                    height: 48
                    checkable: true
                    text: "Firefox"
                    onClicked: root.count(objectName)
                    PlainLabel { anchors.centerIn: parent; text: "Firefox" }
                }
                PressableFace {
                    objectName: "unreachable"
                    visible: root.faults
                    width: 96
                    height: 40
                    focusPolicy: Qt.NoFocus
                    text: "Unreachable"
                }
                Rectangle {
                    objectName: "ringless"
                    visible: root.faults
                    width: 96
                    height: 40
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Ringless"
                }
            }
        }
    }
}
