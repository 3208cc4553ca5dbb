// Stand-in for the authentication gate: the progress view it shows while
// the session is restored.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: gate
    objectName: "authGate"
    color: ThemePalette.background

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24

        BrandMark {
            Layout.alignment: Qt.AlignHCenter
        }

        Spinner {
            objectName: "gateSpinner"
            Layout.alignment: Qt.AlignHCenter
            size: 48
        }
    }
}
