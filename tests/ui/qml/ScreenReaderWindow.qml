// What a screen reader walk listens to: a button, a plain, a password and a
// read-only field (a generated word the user must hear), two chips of which one is chosen, and a notice (a notification node)
// that a button shows, a button that expands, and a status line whose
// Announcer speaks each new status.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Test
import Tavin.Ui

TestRoot {
    id: root

    property string method: "email"
    property bool noticeShown: false
    property string status: ""

    initialItem: Item {
        Column {
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8

            ActionButton { objectName: "send"; text: "Send code" }
            TextField {
                objectName: "email"
                width: parent.width
                placeholderText: "Email"
                Accessible.name: placeholderText
                background: FieldFrame {}
            }
            TextField {
                objectName: "password"
                width: parent.width
                echoMode: TextInput.Password
                placeholderText: "Password"
                Accessible.name: placeholderText
                // Qt Quick drops a password field's name once a tool listens (accessible_states.h).
                readonly property string accessibleName: placeholderText
                background: FieldFrame {}
            }
            TextField {
                objectName: "word"
                width: parent.width
                readOnly: true
                text: "easy"
                Accessible.name: "Word 1"
                background: FieldFrame {}
            }
            Row {
                spacing: 8
                Chip {
                    objectName: "byEmail"
                    text: "Email code"
                    chosen: root.method === "email"
                    onClicked: root.method = "email"
                }
                Chip {
                    objectName: "byPhone"
                    text: "Phone code"
                    chosen: root.method === "phone"
                    onClicked: root.method = "phone"
                }
            }
            ActionButton { objectName: "showNotice"; text: "Show notice"; onClicked: root.noticeShown = true }
            ActionButton {
                objectName: "details"
                text: "Details"
                property bool accessibleExpanded: false
                onClicked: accessibleExpanded = !accessibleExpanded
            }
            Rectangle {
                objectName: "notice"
                width: parent.width
                height: 48
                visible: root.noticeShown
                radius: ThemeSizes.radiusL
                color: ThemePalette.surfaceContainerHigh
                Accessible.role: Accessible.Notification
                Accessible.name: noticeText.text
                PlainLabel {
                    id: noticeText
                    anchors.centerIn: parent
                    text: "Code sent to email"
                }
            }
            PlainLabel {
                objectName: "status"
                width: parent.width
                height: 24
                text: root.status
                Announcer { text: parent.text }
            }
        }
    }
}
