// The shell's look without its gates: dark Material theme, mirrored in Arabic,
// the navigation host over a plain gate.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

ThemeRoot {
    id: root
    width: 530
    height: 810

    property alias host: nav.host

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Rectangle { color: ThemePalette.background }
    }
}
