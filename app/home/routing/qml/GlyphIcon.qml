// A symbol glyph of the routing screens, centred in a square of `size`.
import QtQuick

Text {
    property real size: 20
    property string glyph

    width: size
    height: size
    text: glyph
    font.family: "DejaVu Sans"
    font.pixelSize: Math.round(size * 0.86)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
