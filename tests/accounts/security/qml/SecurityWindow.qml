// The window of the account security screen tests: the navigation host over
// an empty page; the sheets under test are routes on its host.
import QtQuick
import Tavin.Settings
import Tavin.Test

TestRoot {
    initialItem: Rectangle {
        color: ThemePalette.background
    }
}
