// The one snack bar of the window, above every route. It takes clicks on its
// own rectangle only; the host places it clear of the top route's controls
// (lifted above the fixed ones, scrolled content moved from under it).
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

    Rectangle {
        id: bar
        objectName: "snackBar"
        visible: opacity > 0
        opacity: snackHost.host && snackHost.host.snackVisible ? 1 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ThemeSizes.space2xl + (snackHost.host ? snackHost.host.snackLift : 0)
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
    }
}
