// A route whose screen is replaced through a stage with no control: its one
// button (which the test may turn busy first) gives way to a splash, and the
// test then puts the next screen in.
import QtQuick
import QtQuick.Controls

Rectangle {
    id: content
    property QtObject route: null
    // 0: the first screen, 1: the splash, 2: the next screen.
    property int stage: 0
    property bool busy: false
    implicitHeight: 200
    color: "#303030"

    Loader {
        width: parent.width
        sourceComponent: content.stage === 0 ? first : content.stage === 2 ? next : splash
    }
    Component {
        id: first
        Button {
            objectName: "swapContinue"
            text: "Continue"
            enabled: !content.busy
            onClicked: content.stage = 1
        }
    }
    Component {
        id: splash
        Rectangle { height: 40; color: "#505050" }
    }
    Component {
        id: next
        Button { objectName: "swapConnect"; text: "Connect" }
    }
}
