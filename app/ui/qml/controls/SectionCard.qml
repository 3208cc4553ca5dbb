// A raised card of a screen's sections: the container colour, a faint edge.
import QtQuick
import Tavin.Settings

Rectangle {
    radius: 20
    color: ThemePalette.surfaceContainer
    border.color: Qt.rgba(1, 1, 1, 0.06)
}
