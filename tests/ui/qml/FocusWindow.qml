// A window with the navigation host around a gate of controls: buttons that
// count their clicks, a multi-line field, a button that turns busy on its
// click, and two buttons at the bottom, one just above where the snack bar
// shows at rest and one under it.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

ThemeRoot {
    id: root
    width: 530
    height: 810
    color: "black"

    property alias host: nav.host
    property int openerClicks: 0
    property int aboveSnackClicks: 0
    property int underSnackClicks: 0
    property int gateClicks: 0
    property bool gateBusy: false

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Rectangle {
            objectName: "gate"
            color: "#202020"
            MouseArea {
                anchors.fill: parent
                onClicked: root.gateClicks++
            }
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8
                Button { objectName: "gateFirst"; width: parent.width; text: "First" }
                Button {
                    objectName: "gateOpener"
                    width: parent.width
                    text: "Open"
                    onClicked: root.openerClicks++
                }
                TextArea { objectName: "gateNotes"; width: parent.width; height: 80 }
                Button { objectName: "gateLast"; width: parent.width; text: "Last" }
                // Busy (disabled) from its click until the test ends the work.
                Button {
                    objectName: "gateBusy"
                    width: parent.width
                    text: "Sign in"
                    enabled: !root.gateBusy
                    onClicked: root.gateBusy = true
                }
                Button { objectName: "gateAfterBusy"; width: parent.width; text: "After busy" }
            }
            Button {
                objectName: "aboveSnack"
                x: 16
                y: parent.height - 64 - 4 - height
                width: parent.width - 32
                height: 40
                text: "Above"
                onClicked: root.aboveSnackClicks++
            }
            Button {
                objectName: "underSnack"
                y: parent.height - 60
                width: parent.width
                height: 40
                text: "Under"
                onClicked: root.underSnackClicks++
            }
        }
    }
}
