// A tooltip on the inverse surface, shown after 600 ms of hover.
import QtQuick
import QtQuick.Controls
import Tavin.Settings

ToolTip {
    id: tip

    delay: 600
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: ThemePalette.inverseOnSurface
    }
    background: Rectangle {
        radius: 6
        color: ThemePalette.inverseSurface
    }
}
