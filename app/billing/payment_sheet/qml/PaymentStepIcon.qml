// A step's large icon: its glyph in a tinted disc, centred.
import QtQuick
import Tavin.Ui

Rectangle {
    id: icon

    property string glyph
    property color tint

    width: 72
    height: 72
    radius: 36
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    SymbolIcon {
        anchors.centerIn: parent
        name: icon.glyph
        size: 36
        color: icon.tint
    }
}
