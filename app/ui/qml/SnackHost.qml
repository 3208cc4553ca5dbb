// The one snack bar of the window, above every route.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui

Item {
    id: snackHost

    property QuickUiHost host

    Rectangle {
        id: bar
        objectName: "snackBar"
        visible: opacity > 0
        opacity: snackHost.host && snackHost.host.snackVisible ? 1 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: parent.width - 32
        height: Math.max(48, label.implicitHeight + 28)
        radius: 8
        color: snackHost.host && snackHost.host.snackError ? ThemePalette.errorContainer : ThemePalette.inverseSurface

        Behavior on opacity { NumberAnimation { duration: 150 } }

        PlainLabel {
            id: label
            objectName: "snackText"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: snackHost.host ? snackHost.host.snackText : ""
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 14
            color: snackHost.host && snackHost.host.snackError ? ThemePalette.onErrorContainer : ThemePalette.inverseOnSurface
        }

        // A tap on the bar takes it away.
        TapHandler { onTapped: snackHost.host.hideSnack() }
    }
}
