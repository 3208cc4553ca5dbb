// The version gate around a stand-in application that counts its makings.
import QtQuick
import Tavin.Settings
import Tavin.Support
import Tavin.Test

TestRoot {
    id: root

    property int applicationsMade: 0

    initialItem: ClientVersionGate {
        host: root.host
        authGate: Component {
            Rectangle {
                objectName: "standInApplication"
                color: ThemePalette.surface
                Component.onCompleted: root.applicationsMade += 1
            }
        }
    }
}
