// The home page as the gate brings it after a sign-in, under the navigation
// host: a stand-in sign-in screen (one button) that the page replaces, at once
// or after a splash with no control, as `stage` moves on.
import QtQuick
import Tavin.Settings
import Tavin.Ui
import Tavin.Home
import Tavin.Test

TestRoot {
    id: root
    height: 940
    color: ThemePalette.homeBackground

    property QtObject home: null
    // "signIn", "splash" or "home".
    property string stage: "home"

    initialItem: Loader {
        objectName: "gateView"
        sourceComponent: root.stage === "signIn" ? signIn : root.stage === "splash" ? splash : homePage
    }

    Component {
        id: signIn

        Rectangle {
            color: ThemePalette.background

            ActionButton {
                objectName: "signInButton"
                anchors.centerIn: parent
                text: "Sign in"
            }
        }
    }

    Component {
        id: splash

        Rectangle {
            objectName: "splash"
            color: ThemePalette.seed
        }
    }

    Component {
        id: homePage

        HomePage {
            home: root.home
        }
    }
}
