// A symbol of DejaVu Sans (installed by scripts/setup), centred in a square
// of `size`. Every symbol the screens show this way is in the glyph test's set.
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
