// A route around a list of 60 rows that its view makes only in part, with
// reusing: a button before and after it, a header and a footer with a button
// each; a row has one control ("Row N"), every third a second one ("More N"),
// every fifth none. Buttons are named by their text.
import QtQuick
import QtQuick.Controls

Rectangle {
    id: content
    property QtObject route: null
    implicitHeight: 520
    color: "#303030"

    Column {
        anchors.fill: parent
        spacing: 8
        Button { objectName: text; width: parent.width; text: "Before" }
        ListView {
            id: list
            objectName: "walkedList"
            width: parent.width
            height: 300
            clip: true
            reuseItems: true
            model: 60
            header: Button { objectName: text; text: "Header" }
            footer: Button { objectName: text; text: "Footer" }
            delegate: Row {
                id: row
                required property int index
                // A pooled row is hidden, as the app selection's are.
                property bool pooled: false
                ListView.onPooled: pooled = true
                ListView.onReused: pooled = false
                visible: !pooled
                height: 40
                spacing: 8
                Button {
                    objectName: text
                    visible: row.index % 5 !== 0
                    text: "Row " + row.index
                }
                Button {
                    objectName: text
                    visible: row.index % 3 === 0 && row.index % 5 !== 0
                    text: "More " + row.index
                }
                Label { text: "Label " + row.index }
            }
        }
        Button { objectName: text; width: parent.width; text: "After" }
    }
}
