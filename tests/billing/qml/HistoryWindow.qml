// The window of the transaction history tests: the navigation host over
// an empty page; the sheet under test is a route on its host.
import QtQuick
import Tavin.Settings
import Tavin.Test

TestRoot {
    initialItem: Rectangle {
        color: ThemePalette.background
    }
}
