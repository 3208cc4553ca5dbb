// A route whose controls reach its bottom, where the snack bar shows: rows in
// a Flickable (as many as the test asks), and a fixed footer button below it
// when the test asks for one; the row the test marks asks for the focus.
import QtQuick
import QtQuick.Controls

Rectangle {
    id: content
    property QtObject route: null
    property int rows: 12
    property bool footer: false
    property int marked: -1
    implicitHeight: 360
    color: "#303030"

    Flickable {
        id: scroller
        objectName: "snackScroller"
        anchors.top: parent.top
        anchors.bottom: footerButton.visible ? footerButton.top : parent.bottom
        width: parent.width
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: scroller.width
            spacing: 8
            Repeater {
                model: content.rows
                Button {
                    required property int index
                    objectName: "snackRow" + index
                    focus: index === content.marked
                    width: column.width
                    height: 56
                    text: "Row " + index
                }
            }
        }
    }

    Button {
        id: footerButton
        objectName: "snackFooter"
        visible: content.footer
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: parent.width
        height: 48
        text: "Send report to support"
    }
}
