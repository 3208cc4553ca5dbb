// The round connect control: the painted disc with its glow and pulse rings,
// the mascot inside, the disconnecting icon, and the disc as the button: a
// Tab stop with a round ring, pressed by a tap on the disc, Space, Enter or
// Return, named for what it does.
import QtQuick
import QtQuick.Controls
import Tavin.Ui
import Tavin.Home

Item {
    id: control

    property bool connected: false
    property bool connecting: false
    property bool disconnecting: false
    // False while hidden or minimised: the pulse and the mascot stop (they
    // also stop by themselves while their window is hidden).
    property bool animate: true
    signal tapped()

    readonly property alias halo: halo

    implicitWidth: 264
    implicitHeight: 264

    ConnectButtonHalo {
        id: halo
        objectName: "connectButtonHalo"
        anchors.fill: parent
        connected: control.connected
        connecting: control.connecting
        disconnecting: control.disconnecting
        discScale: control.enabled ? 1 : 0.97
        running: control.animate
        glow: pulsing ? 1 : 0
        Behavior on discScale {
            enabled: control.animate
            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
        }
        Behavior on glow {
            enabled: control.animate
            NumberAnimation { duration: 350; easing.type: Easing.OutQuad }
        }
    }

    // The mascot; a new state fades it in growing from 0.94.
    BirdMascot {
        id: mascot
        objectName: "connectMascot"
        anchors.centerIn: parent
        size: 80
        visualState: halo.mascotState
        running: control.animate
        onVisualStateChanged: if (control.animate) mascotIn.restart()

        ParallelAnimation {
            id: mascotIn
            NumberAnimation { target: mascot; property: "opacity"; from: 0; to: 1; duration: 220 }
            NumberAnimation {
                target: mascot; property: "scale"; from: 0.94; to: 1; duration: 220
                easing.type: Easing.OutCubic
            }
        }
    }

    SymbolIcon {
        objectName: "disconnectingIcon"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 2 + 80 * halo.discScale - 24 - height
        name: "power_off"
        size: 22
        color: "white"
        opacity: control.disconnecting ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: control.animate
            NumberAnimation { duration: 180 }
        }
    }

    Rectangle {
        id: rippleCircle
        anchors.centerIn: parent
        width: 160 * halo.discScale
        height: width
        radius: width / 2
        color: "white"
        opacity: 0
        scale: 0.6
    }

    ParallelAnimation {
        id: ripple
        NumberAnimation { target: rippleCircle; property: "opacity"; from: 0.22; to: 0; duration: 420 }
        NumberAnimation { target: rippleCircle; property: "scale"; from: 0.6; to: 1; duration: 420; easing.type: Easing.OutCubic }
    }

    PressableFace {
        id: disc
        pointingCursor: true
        objectName: "connectButton"
        anchors.centerIn: parent
        // The ring a little outside the disc (160 across).
        width: 172
        height: 172
        ringRadius: width / 2
        text: control.connected || control.connecting ? HomeTexts.disconnectButton : HomeTexts.connectAction
        // A tap counts on the disc only, not on the corners of its square.
        containmentMask: QtObject {
            function contains(point: point): bool {
                const dx = point.x - disc.width / 2
                const dy = point.y - disc.height / 2
                return dx * dx + dy * dy <= 80 * 80
            }
        }
        onClicked: {
            ripple.restart()
            control.tapped()
        }
    }
}
