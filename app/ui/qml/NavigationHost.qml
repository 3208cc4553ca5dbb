// The window's navigation: the root StackView (its initial item, the gate,
// stays), the layer of routes above it, and the snack bar host above all.
import QtQuick
import QtQuick.Controls
import Tavin.Ui

Item {
    id: root

    property alias initialItem: stack.initialItem
    readonly property alias host: host
    readonly property alias stack: stack

    QuickUiHost {
        id: host
        routeLayer: layer
    }

    StackView {
        id: stack
        objectName: "navigator"
        anchors.fill: parent
    }

    Item {
        id: layer
        objectName: "routeLayer"
        anchors.fill: parent
        z: 10
    }

    SnackHost {
        anchors.fill: parent
        z: 20
        host: host
    }

    Shortcut {
        sequence: "Escape"
        enabled: host.routeCount > 0
        onActivated: host.escapePressed()
    }
}
