// The home screen alone in the application's window look, over a state the
// benchmark program hands in.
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
    property HomePageState homeState: null

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Item {
            Loader {
                anchors.fill: parent
                active: root.homeState !== null
                sourceComponent: Component {
                    HomePage {
                        home: root.homeState
                    }
                }
            }
        }
    }
}
