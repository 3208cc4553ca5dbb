// The frame of a text field or area: a filled rounded box whose edge turns
// the seed colour while the field has focus. Set it as the field's background.
import QtQuick
import Tavin.Settings
import Tavin.Ui

Rectangle {
    property Item field: parent
    property real focusWidth: 1
    property real restWidth: 0

    radius: ThemeSizes.radiusL
    color: ThemePalette.surfaceContainerHigh
    border.width: field && field.activeFocus ? focusWidth : restWidth
    border.color: field && field.activeFocus ? ThemePalette.seed : ThemeSizes.veilL
}
