// The shell's look without its gates: the navigation host over a plain gate.
import QtQuick
import Tavin.Settings
import Tavin.Test

TestRoot {
    initialItem: Rectangle { color: ThemePalette.background }
}
