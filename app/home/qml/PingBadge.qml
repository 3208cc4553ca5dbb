// A pill with a latency text in its colour.
import QtQuick
import QtQuick.Controls
import Tavin.Ui

Rectangle {
    id: badge

    property string text
    property color tint: "white"
    // False inside a control that speaks the text itself (a location row's
    // description): a screen reader then does not read it apart as well.
    property bool readApart: true

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)

    PlainLabel {
        id: label
        Accessible.ignored: !badge.readApart
        anchors.centerIn: parent
        text: badge.text
        color: badge.tint
        font.pixelSize: ThemeSizes.typeCaption
        font.weight: Font.DemiBold
    }
}
