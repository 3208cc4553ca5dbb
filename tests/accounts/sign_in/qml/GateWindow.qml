// The shell's look around the authentication gate: the navigation host with
// the gate as its first page.
import QtQuick
import Tavin.Settings
import Tavin.Accounts
import Tavin.Test

TestRoot {
    id: root

    Component {
        id: mainPageStandIn
        Rectangle {
            objectName: "mainPageStandIn"
            color: ThemePalette.background
        }
    }

    initialItem: AuthGate {
        mainPage: mainPageStandIn
    }
}
