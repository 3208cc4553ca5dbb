// A paragraph of a payment step (its user sets the width: the step's).
import QtQuick
import Tavin.Settings
import Tavin.Ui

PlainLabel {
    horizontalAlignment: Text.AlignLeft
    wrapMode: Text.Wrap
    font.pixelSize: ThemeSizes.typeBody
    color: ThemePalette.onSurfaceVariant
}
