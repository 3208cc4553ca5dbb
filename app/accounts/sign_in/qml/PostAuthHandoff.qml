// After a sign-in: the mascot flies up and away over the red background, then
// the main page takes this page's place (no navigation). The control that
// signed in being gone, the host's focus lands on the main page's first
// control once it is built (a screen reader says where the user now is).
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Item {
    id: handoff
    objectName: "postAuthHandoff"

    property Component mainPage: null
    readonly property PostAuthHandoffState handoffState: flightState

    PostAuthHandoffState {
        id: flightState
    }

    Component.onCompleted: {
        flightState.start()
        flight.start()
    }
    Component.onDestruction: flightState.dispose()

    NumberAnimation {
        id: flight
        objectName: "handoffAnimation"
        target: flightState
        property: "progress"
        from: 0
        to: 1
        duration: flightState.animationMs
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        onFinished: flightState.animationFinished()
    }

    // The splash reaches the flight's state through its loader's scope.
    ScopedLoader {
        id: handoffView
        objectName: "handoffView"
        anchors.fill: parent
        scope: flightState
        sourceComponent: flightState.done ? (flightState.testBinding ? doneStandIn : handoff.mainPage) : splash
    }

    Component {
        id: doneStandIn
        Item { objectName: "post_auth_handoff_done" }
    }

    Component {
        id: splash

        Item {
            id: splashView
            objectName: "post_auth_splash"
            readonly property PostAuthHandoffState flight: (parent as ScopedLoader).scope as PostAuthHandoffState

            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: ThemePalette.seed }
                    GradientStop { position: 0.5; color: ThemePalette.seedDark }
                    GradientStop { position: 1.0; color: ThemePalette.seedDarker }
                }
            }

            HomeParticleField {
                anchors.fill: parent
                count: 12
                visible: !splashView.flight.testBinding
                running: visible
            }

            // The mascot: scaled, then moved, then faded.
            Item {
                objectName: "handoffMascot"
                readonly property real side: splashView.flight.testBinding ? 84 : 128
                width: side
                height: side
                x: (parent.width - width) / 2 + splashView.flight.mascotDx
                y: (parent.height - height) / 2 + splashView.flight.mascotDy
                scale: splashView.flight.mascotScale
                opacity: splashView.flight.mascotOpacity

                BirdMascot {
                    anchors.fill: parent
                    visible: !splashView.flight.testBinding
                    size: 128
                    visualState: "connected"
                    running: visible
                }
                SymbolIcon {
                    anchors.centerIn: parent
                    visible: splashView.flight.testBinding
                    name: "shield"
                    size: 84
                    color: "white"
                }
            }

            Label {
                objectName: "post_auth_splash_text"
                anchors.horizontalCenter: parent.horizontalCenter
                // 65 % of the way from the centre to the bottom edge.
                y: parent.height * (0.5 + 0.65 * 0.5) - height / 2
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: SignInTexts.preparingConnection
                color: "white"
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.DemiBold

                Announcer {
                    text: SignInTexts.preparingConnection
                }
            }
        }
    }
}
