import QtQuick
import Tavin.Settings

// A full-window page that covers the home, for the tests of what stops under it.
Rectangle {
    color: ThemePalette.surfaceContainer
}
