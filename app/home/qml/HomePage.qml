// The home screen: status, the selected location and the connect control.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

Item {
    id: home

    required property HomePageState homeState

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 20

        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            imageSize: 96
        }

        Label {
            objectName: "homeStatus"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: home.homeState.statusText
            wrapMode: Text.Wrap
            font.pixelSize: 18
            color: ThemePalette.onSurface
        }

        Label {
            objectName: "homeLocation"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: home.homeState.selectedLocationName
            font.pixelSize: 14
            color: ThemePalette.onSurfaceVariant
        }

        Button {
            objectName: "homeConnectButton"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            enabled: !home.homeState.connecting
            font.capitalization: Font.MixedCase
            text: home.homeState.connected ? "Disconnect" : "Connect"
            onClicked: home.homeState.toggle()
        }
    }
}
