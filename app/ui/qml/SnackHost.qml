// The one snack bar of the window, above every route at the window's bottom.
// It takes clicks on its own rectangle only. While it shows, the host's
// `snackInset` is the room it takes there: the routes and the root stack end
// above it. A screen reader hears each snack as it appears.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui

Item {
    id: snackHost

    property QuickUiHost host

    Binding {
        target: snackHost.host
        property: "snackBar"
        value: bar
        when: snackHost.host !== null
    }

    // From the moment a snack is shown until its bar has faded out.
    Binding {
        target: snackHost.host
        property: "snackInset"
        value: bar.visible || (snackHost.host !== null && snackHost.host.snackVisible)
               ? bar.height + bar.anchors.bottomMargin + ThemeSizes.spaceS : 0
        when: snackHost.host !== null
    }

    Rectangle {
        id: bar
        objectName: "snackBar"
        visible: opacity > 0
        opacity: snackHost.host && snackHost.host.snackVisible ? 1 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ThemeSizes.space2xl
        width: parent.width - 32
        height: Math.max(48, label.implicitHeight + 28)
        radius: ThemeSizes.radiusS
        color: snackHost.host && snackHost.host.snackError ? ThemePalette.errorContainer : ThemePalette.inverseSurface

        Behavior on opacity { NumberAnimation { duration: 150 } }

        PlainLabel {
            id: label
            objectName: "snackText"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: ThemeSizes.space2xl
            anchors.rightMargin: ThemeSizes.space2xl
            text: snackHost.host ? snackHost.host.snackText : ""
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: ThemeSizes.typeBody
            color: snackHost.host && snackHost.host.snackError ? ThemePalette.onErrorContainer : ThemePalette.inverseOnSurface
        }

        // A tap on the bar takes it away.
        TapHandler { onTapped: snackHost.host.hideSnack() }

        Announcer {
            text: snackHost.host && snackHost.host.snackVisible ? snackHost.host.snackText : ""
        }
    }
}
