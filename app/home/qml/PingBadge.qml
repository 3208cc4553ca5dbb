// A pill with a latency text in its colour.
import QtQuick
import QtQuick.Controls
import Tavin.Ui

Rectangle {
    id: badge

    property string text
    property color tint: "white"

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)

    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: badge.text
        color: badge.tint
        font.pixelSize: ThemeSizes.typeCaption
        font.weight: Font.DemiBold
    }
}
