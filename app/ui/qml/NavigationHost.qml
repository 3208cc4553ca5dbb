// The window's navigation: the root StackView (its initial item, the gate,
// stays), the layer of routes above it, the snack bar host above all, and
// the window's announcement node outside them (announcement_node.h).
import QtQuick
import QtQuick.Controls
import Tavin.Ui

Item {
    id: root

    property alias initialItem: stack.initialItem
    // The window's host: the one the shell made before loading (its screens'
    // services carry it), else one of its own.
    property QuickUiHost host: ownHost
    readonly property alias stack: stack

    QuickUiHost {
        id: ownHost
    }

    Binding {
        target: root.host
        property: "routeLayer"
        value: layer
    }

    StackView {
        id: stack
        objectName: "navigator"
        anchors.fill: parent
        // Clear of a showing snack bar, as a route's content is.
        anchors.bottomMargin: root.host.snackInset
        // Under an open page nothing of it shows: hidden, its animations and clocks stop.
        visible: !root.host.pageOpen
        // A bare pane a screen reader passes over: as a "layered pane" (the
        // StackView's own role, which Accessible.role does not replace) Orca
        // would say it before every control the focus enters it for.
        readonly property int accessibleRole: Accessible.Pane
    }

    Item {
        id: layer
        objectName: "routeLayer"
        anchors.fill: parent
        z: 10
    }

    // Above the route layer, so never covered by a route.
    AnnouncementNode {
        objectName: "announcementNode"
        z: 30
        rootStack: stack
        routeLayer: layer
    }

    SnackHost {
        anchors.fill: parent
        z: 20
        host: root.host
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.host.routeCount > 0
        onActivated: root.host.escapePressed()
    }
}
