// A route whose controls go while they have the focus: a button that turns
// busy (disabled) on its click, one that hides itself, one deleted on its
// click, and an opener that the test hides or deletes.
import QtQuick
import QtQuick.Controls

Rectangle {
    id: content
    property QtObject route: null
    property bool busy: false
    property bool deletedShown: true
    implicitHeight: 520
    color: "#303030"

    Column {
        width: parent.width
        spacing: 8
        Button { objectName: "dropFirst"; width: parent.width; text: "First" }
        Button { objectName: "dropBefore"; width: parent.width; text: "Before" }
        Button {
            objectName: "dropBusy"
            width: parent.width
            text: "Get code"
            enabled: !content.busy
            onClicked: content.busy = true
        }
        Button { objectName: "dropAfter"; width: parent.width; text: "After" }
        Button {
            objectName: "dropHiding"
            width: parent.width
            text: "Hides itself"
            onClicked: visible = false
        }
        Loader {
            width: parent.width
            active: content.deletedShown
            sourceComponent: Button {
                objectName: "dropDeleted"
                text: "Deleted on click"
                onClicked: content.deletedShown = false
            }
        }
        Button { objectName: "dropOpener"; width: parent.width; text: "Opens a dialog" }
        Button { objectName: "dropLast"; width: parent.width; text: "Last" }
    }
}
