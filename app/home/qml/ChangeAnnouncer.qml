// Speaks `message` to a screen reader when it changes while `live` (the page
// on screen), once. Silent as the page appears or comes back from under
// another page: the focused control is heard then, and the message is what
// the page shows anyway.
import QtQuick
import Tavin.Ui

Announcer {
    id: news

    property string message
    property bool live: true
    // The first value is the page's as it appears, not a change.
    property bool built: false

    text: ""
    onMessageChanged: text = built && live ? message : ""
    onLiveChanged: text = ""
    Component.onCompleted: built = true
}
