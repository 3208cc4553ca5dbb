// A route taller than its sheet: eight buttons, a multi-line field whose Tab
// leads to the last button, an opener of a further route and a menu, in one
// Flickable.
import QtQuick
import QtQuick.Controls
import Tavin.Ui

Rectangle {
    id: content
    property QtObject route: null
    property int clicks: 0
    property string chosen: "a"
    // What a screen reader calls the route as it opens.
    property string title: "Focus route"
    implicitHeight: 420
    color: "#303030"

    Flickable {
        id: scroller
        objectName: "routeScroller"
        anchors.fill: parent
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: scroller.width
            spacing: 8
            Repeater {
                model: 8
                Button {
                    required property int index
                    objectName: "routeButton" + index
                    width: column.width
                    height: 72
                    text: "Row " + index
                    onClicked: content.clicks++
                }
            }
            Button { objectName: "routeOpener"; width: column.width; height: 72; text: "Open" }
            TextArea {
                objectName: "routeNotes"
                width: column.width
                height: 96
                KeyNavigation.tab: lastButton
            }
            Button { objectName: "routeSkipped"; width: column.width; height: 72; text: "Skipped by the field's Tab" }
            Button { id: lastButton; objectName: "routeLast"; width: column.width; height: 72; text: "Last" }
            Button {
                id: menuButton
                objectName: "routeMenuButton"
                width: column.width
                height: 72
                text: "Menu"
                onClicked: menu.open()

                // A menu draws in the window's overlay, outside the route.
                LanguageMenu {
                    id: menu
                    objectName: "routeMenu"
                    y: menuButton.height
                    width: menuButton.width
                    entries: [{code: "a", name: "Alpha"}, {code: "b", name: "Beta"}]
                    currentCode: content.chosen
                    onChosen: code => content.chosen = code
                }
            }
        }
    }
}
