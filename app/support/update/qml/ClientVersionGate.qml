// The client version gate around the application: the update-required screen
// in its place, the update banner above it, or the application alone, as the
// version policy says. The application (authGate) is made anew whenever the
// choice of view changes, so it starts again from its beginning. The banner
// and the update-required screen are named by their address: compiled only
// when the policy asks for them, never for the first frame.
import QtQuick
import QtQuick.Layouts
import Tavin.Ui
import Tavin.Support

Item {
    id: gate

    // The application below the gate.
    property Component authGate: null
    // The window's host: its banner slot sits above the application.
    property QuickUiHost host: null
    readonly property alias state: gateState

    ClientVersionGateState {
        id: gateState
        Component.onCompleted: start()
        onViewChanged: {
            application.active = false
            application.active = Qt.binding(function () { return gateState.view !== "required" })
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: gateState.view !== "required"

        ScopedLoader {
            objectName: "updateBannerLoader"
            Layout.fillWidth: true
            active: gateState.view === "banner"
            visible: active
            scope: gateState
            source: active ? "GateUpdateBannerView.qml" : ""
        }

        BannerSlot {
            Layout.fillWidth: true
            host: gate.host
        }

        Loader {
            id: application
            objectName: "gatedApplication"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: gateState.view !== "required"
            sourceComponent: gate.authGate
        }
    }

    ScopedLoader {
        anchors.fill: parent
        active: gateState.view === "required"
        visible: active
        scope: gateState
        source: active ? "GateUpdateRequiredView.qml" : ""
    }
}
