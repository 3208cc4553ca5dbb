// The shell's look around the main page: the navigation host over a gate that
// shows the main page once the test has set the default UI host.
import QtQuick
import Tavin.Home
import Tavin.Test

TestRoot {
    id: root

    property bool signedIn: false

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
