// The shell's look around the authentication gate: dark Material theme,
// mirrored in Arabic, the navigation host with the gate as its first page.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

ThemeRoot {
    id: root
    width: 530
    height: 810

    property alias host: nav.host

    Component {
        id: mainPageStandIn
        Rectangle {
            objectName: "mainPageStandIn"
            color: ThemePalette.background
        }
    }

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: AuthGate {
            mainPage: mainPageStandIn
        }
    }
}
