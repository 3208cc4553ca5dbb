// The root of every screen's window test: the application's theme root
// (dark Material theme, the palette, mirrored in Arabic) around the navigation
// host, whose first page is `initialItem`.
import QtQuick
import Tavin.Ui

ThemeRoot {
    id: root
    width: 530
    height: 810

    property alias host: nav.host
    property alias initialItem: nav.initialItem

    NavigationHost {
        id: nav
        anchors.fill: parent
    }
}
