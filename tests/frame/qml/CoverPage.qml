import QtQuick
import Tavin.Settings

// A full-window page over the settings screen, for what its screen says as it shows again.
Rectangle {
    color: ThemePalette.surfaceContainer
}
