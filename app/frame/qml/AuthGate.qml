// Stand-in for the authentication gate: the progress view it shows while
// the session is restored.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings

Rectangle {
    id: gate
    objectName: "authGate"
    color: ThemePalette.background

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24

        Image {
            objectName: "brandingImage"
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/assets/branding/icon.png"
            sourceSize.width: 112
            sourceSize.height: 112
            smooth: true
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: AppTexts.applicationTitle
            font.pixelSize: 28
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: true
            Material.accent: ThemePalette.seed
        }
    }
}
