// The sign-in screen's header: the mascot, the title, the tagline and the
// feature chips.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

ColumnLayout {
    id: header

    // Under a test program the mascot stands still.
    property bool testBinding: false

    spacing: ThemeSizes.spaceS

    Rectangle {
        objectName: "signInMascotTile"
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 88
        implicitHeight: 88
        radius: 26
        color: ThemeSizes.veilXs
        border.color: ThemeSizes.veilM

        BirdMascot {
            objectName: "signInMascot"
            anchors.centerIn: parent
            width: 68
            height: 68
            size: 68
            visualState: "idle"
            running: !header.testBinding
        }
    }

    Label {
        objectName: "signInTitle"
        Layout.alignment: Qt.AlignHCenter
        text: SignInTexts.title
        font.pixelSize: ThemeSizes.typeDisplay
        font.weight: Font.Bold
        color: ThemePalette.onSurface
    }

    Label {
        Layout.fillWidth: true
        text: SignInTexts.tagline
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: ThemeSizes.typeBody
        color: ThemePalette.onSurfaceVariant
    }

    Flow {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: header.width
        spacing: ThemeSizes.spaceS

        SignInFeatureChip { glyph: "shield"; text: SignInTexts.privateAccess }
        SignInFeatureChip { glyph: "timer"; text: SignInTexts.oneMinuteSetup }
    }
}
