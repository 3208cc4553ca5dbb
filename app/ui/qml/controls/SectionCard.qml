// A raised card of a screen's sections: the container colour, a faint edge.
import QtQuick
import Tavin.Settings
import Tavin.Ui

Rectangle {
    radius: ThemeSizes.radius4xl
    color: ThemePalette.surfaceContainer
    border.color: ThemeSizes.veil2xs
}
