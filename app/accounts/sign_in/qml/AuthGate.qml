// The authentication gate: what the window shows below the client version
// gate, chosen by its own state from the session status. The root view hands
// in the main page; the gate builds it anew each time a session is reached.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Rectangle {
    id: gate
    objectName: "authGate"
    color: ThemePalette.background

    // The page shown once signed in, with or without a subscription.
    property Component mainPage: null
    readonly property AuthGateState gateState: authGateState

    AuthGateState {
        id: authGateState
    }

    Component.onCompleted: authGateState.start()
    Component.onDestruction: authGateState.dispose()

    // The last view other than the progress view.
    property int settledView: AuthGateState.Progress
    Connections {
        target: authGateState
        function onViewChanged() {
            if (authGateState.view !== AuthGateState.Progress)
                gate.settledView = authGateState.view
        }
    }

    // The views reach the gate through their loader's scope. The sign-in
    // screen and the hand-off are named by their address, so they are
    // compiled when first shown and not for the first frame, which shows the
    // progress ring while the session is restored. (Made synchronously: an
    // asynchronous incubation left the sign-in card's method switch
    // half-animated.) While a sign-in it sent runs, the sign-in screen stays,
    // hidden under the progress view: it comes back as it was, the focus on
    // the control that sent it (a screen reader's focus is never lost in a
    // screen made anew).
    ScopedLoader {
        id: lazyView
        objectName: "gateLazyView"
        anchors.fill: parent
        scope: gate
        readonly property string viewFile: {
            switch (authGateState.view) {
            case AuthGateState.SignIn: return "GateSignInView.qml"
            case AuthGateState.Main: return "GateHandoffView.qml"
            case AuthGateState.Progress:
                return gate.settledView === AuthGateState.SignIn ? "GateSignInView.qml" : ""
            default: return ""
            }
        }
        readonly property bool shown: viewFile !== "" && authGateState.view !== AuthGateState.Progress
        source: viewFile
        visible: shown
    }

    ScopedLoader {
        id: view
        objectName: "gateView"
        anchors.fill: parent
        scope: gate
        active: !lazyView.shown
        sourceComponent: authGateState.view === AuthGateState.RestoreError ? restoreErrorView : progressView
    }

    Component {
        id: progressView

        Item {
            objectName: "gateProgress"

            Spinner {
                objectName: "gateSpinner"
                anchors.centerIn: parent
                size: 48
            }
        }
    }

    Component {
        id: restoreErrorView

        Item {
            id: restoreError
            objectName: "gateRestoreError"
            readonly property AuthGate owner: (parent as ScopedLoader).scope as AuthGate

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 360)
                spacing: ThemeSizes.space4xl

                BrandMark {
                    Layout.alignment: Qt.AlignHCenter
                }

                Label {
                    id: restoreErrorText
                    objectName: "restoreErrorText"
                    Layout.fillWidth: true
                    text: restoreError.owner.gateState.noKeyringService ? SignInTexts.noKeyringService
                                                                         : SignInTexts.restoreFailed
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: ThemePalette.onSurface
                    font.pixelSize: ThemeSizes.typeBodyL

                    Announcer {
                        text: restoreErrorText.text
                    }
                }

                ActionButton {
                    objectName: "restoreRetryButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: SignInTexts.retry
                    onClicked: restoreError.owner.gateState.retry()
                }
            }
        }
    }
}
