// A pill with a short text in its colour, filled with the same colour.
import QtQuick
import QtQuick.Controls
import Tavin.Ui

Rectangle {
    id: chip

    property string text
    property color tint: "white"
    property bool dark: true

    implicitWidth: Math.min(label.implicitWidth + 16, 220)
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, dark ? 0.22 : 0.12)

    PlainLabel {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        text: chip.text
        color: chip.tint
        font.pixelSize: 11
        font.bold: true
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
