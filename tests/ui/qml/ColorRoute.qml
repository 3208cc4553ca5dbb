// A route that fills its panel with one colour and closes with "tapped" when clicked.
import QtQuick

Rectangle {
    id: content
    property QtObject route: null
    property color fill: "#00ff00"
    property int clicks: 0
    property bool closeOnTap: false
    implicitHeight: 200
    color: fill
    MouseArea {
        anchors.fill: parent
        onClicked: {
            content.clicks++
            if (content.route && content.closeOnTap)
                content.route.close("tapped")
        }
    }
}
