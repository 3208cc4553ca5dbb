// Google's four-colour mark, one accessible image named "Google".
import QtQuick
import Tavin.Accounts

Item {
    id: mark

    property real size: 24
    property bool disabled: false

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: "Google"

    GoogleMarkPainter {
        objectName: "googleMarkPainter"
        anchors.fill: parent
        disabled: mark.disabled
        Accessible.ignored: true
    }
}
