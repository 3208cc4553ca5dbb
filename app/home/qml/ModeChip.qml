// A pill with a short text in its colour, filled with the same colour.
import QtQuick
import QtQuick.Controls
import Tavin.Ui

Rectangle {
    id: chip

    property string text
    property color tint: "white"
    // False inside a control that speaks the text itself (a location row's
    // description): a screen reader then does not read it apart as well.
    property bool readApart: true

    implicitWidth: Math.min(label.implicitWidth + 16, 220)
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.22)

    PlainLabel {
        id: label
        Accessible.ignored: !chip.readApart
        anchors.fill: parent
        anchors.leftMargin: ThemeSizes.spaceS
        anchors.rightMargin: ThemeSizes.spaceS
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        text: chip.text
        color: chip.tint
        font.pixelSize: ThemeSizes.typeCaptionS
        font.bold: true
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
