// The shell's gate in short: the home's state lives on a page that exists
// while a session is reached and goes while the session is checked, as the
// authentication gate's progress view replaces the main page.
import QtQuick
import Tavin.Home
import Tavin.Test

TestRoot {
    id: root

    property bool sessionReached: false

    initialItem: Item {
        Loader {
            anchors.fill: parent
            active: root.sessionReached
            sourceComponent: Component {
                Item {
                    objectName: "homeStandIn"
                    property HomePageState homeState: HomePageState {}
                }
            }
        }
    }
}
