// The progress ring: a painted arc turned by a plain animation. It stops as
// soon as it is hidden or its window is not on screen (an animator would keep
// its timer running while a hidden window renders no frame to stop it).
import QtQuick
import Tavin.Settings
import Tavin.Ui

SymbolIcon {
    id: spinner

    property bool running: true

    name: "progress_arc"
    size: 28
    color: ThemePalette.seed

    NumberAnimation on phase {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.running && spinner.visible
                 && spinner.Window.visibility !== Window.Hidden && spinner.Window.visibility !== Window.Minimized
    }
}
