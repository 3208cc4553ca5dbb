// The round connect control: the painted disc with its glow and pulse rings,
// the mascot inside, the disconnecting icon, and the tap. Assistive tools
// see a button named for what a tap does.
import QtQuick
import QtQuick.Controls
import Tavin.Ui
import Tavin.Home

Item {
    id: control
    objectName: "connectButton"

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
    Accessible.role: Accessible.Button
    Accessible.name: connected || connecting ? HomeTexts.disconnectButton : HomeTexts.connectAction
    Accessible.onPressAction: if (enabled) tapped()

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

    // Taps count on the disc only.
    MouseArea {
        id: tap
        anchors.centerIn: parent
        width: 160
        height: 160
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: function (mouse) {
            const dx = mouse.x - width / 2
            const dy = mouse.y - height / 2
            if (dx * dx + dy * dy <= 80 * 80) {
                ripple.restart()
                control.tapped()
            }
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
}
