// Speaks a message to a screen reader once each time it appears or changes:
// a node of the notification role named by `text`, shown anew whenever the
// text changes while its parent shows (a screen reader speaks a notification
// as it becomes visible). It draws nothing and takes no input; place it in the
// box, bar or banner that shows the text, and give it the text as shown. Never
// a password or any other secret.
import QtQuick

Item {
    id: announcer

    property string text
    // Off while the message is not current (a box kept for its layout).
    property bool active: true
    // Hidden for a moment on a change, so the new text is announced.
    property bool renewing: false

    // Shown from the moment the item and those around it are complete: while
    // they are made, a box's own `visible` may not hold yet.
    property bool built: false

    anchors.fill: parent
    visible: built && active && text !== "" && !renewing
    Accessible.role: Accessible.Notification
    Accessible.name: text

    Component.onCompleted: built = true
    onTextChanged: {
        if (!visible)
            return
        renewing = true
        renewing = false
    }
}
