// The shell's look around the main page: the navigation host over a gate that
// shows the main page once the test has set the default UI host.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

ThemeRoot {
    id: root
    width: 530
    height: 810

    property alias host: nav.host
    property bool signedIn: false

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Item {
            Loader {
                anchors.fill: parent
                active: root.signedIn
                sourceComponent: Component {
                    MainPage {}
                }
            }
        }
    }
}
