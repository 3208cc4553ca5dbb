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
    // The text has held for `settleInterval`, counted from when the item and
    // those around it are complete (while they are made, a box's own
    // `visible` may not hold yet). A screen reader reads the name when it
    // gets to the event, so a burst of changes (a stage that passes at once,
    // a box cleared as its screen goes) would be heard as the last text
    // several times, or as an empty notification: only a text that stays is
    // shown.
    property bool settled: false
    readonly property int settleInterval: 100

    anchors.fill: parent
    visible: active && settled && text !== ""
    Accessible.role: Accessible.Notification
    Accessible.name: text

    Component.onCompleted: settle.restart()
    onTextChanged: {
        settled = false
        settle.restart()
    }

    Timer {
        id: settle
        interval: announcer.settleInterval
        onTriggered: announcer.settled = true
    }
}
