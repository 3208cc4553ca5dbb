// A window with the navigation host around a gate that counts its clicks.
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
    property int gateClicks: 0

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Rectangle {
            objectName: "gate"
            color: "#0000ff"
            MouseArea {
                anchors.fill: parent
                onClicked: root.gateClicks++
            }
            BannerSlot {
                width: parent.width
                host: nav.host
            }
        }
    }
}
