// A tooltip on the inverse surface, shown after 600 ms of hover.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

ToolTip {
    id: tip

    delay: 600
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font.pixelSize: ThemeSizes.typeCaption
        color: ThemePalette.inverseOnSurface
        Component.onCompleted: TextDirection.follow(this)
    }
    background: Rectangle {
        radius: ThemeSizes.radiusXs
        color: ThemePalette.inverseSurface
    }
}
