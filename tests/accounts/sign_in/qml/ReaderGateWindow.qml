// The gate window of the screen-reader tests: the navigation host with the
// gate as its first page and, once signed in, a main page whose first stop is
// a named button (as the home screen's is).
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Accounts
import Tavin.Ui
import Tavin.Test

TestRoot {
    id: root

    Component {
        id: mainPageStandIn
        Rectangle {
            objectName: "mainPageStandIn"
            color: ThemePalette.background

            ActionButton {
                objectName: "mainPageFirstStop"
                anchors.centerIn: parent
                text: "Connect"
            }
        }
    }

    initialItem: AuthGate {
        mainPage: mainPageStandIn
    }
}
