// The root of every screen's window test: the application's look (dark
// Material theme, the palette, mirrored in Arabic) around the navigation host,
// whose first page is `initialItem`. When Tavin.Ui gains the application's
// theme root, this wraps it instead of setting the theme itself.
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
    property alias initialItem: nav.initialItem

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
    }
}
