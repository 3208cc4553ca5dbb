// The shell's look without its gates: dark Material theme, mirrored in Arabic,
// the navigation host over a plain gate.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: root
    width: 530
    height: 810
    color: ThemePalette.background

    property alias host: nav.host

    Material.theme: Material.Dark
    Material.primary: ThemePalette.seed
    Material.accent: ThemePalette.seed
    Material.background: ThemePalette.background
    Material.foreground: ThemePalette.onSurface
    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Rectangle { color: ThemePalette.background }
    }
}
