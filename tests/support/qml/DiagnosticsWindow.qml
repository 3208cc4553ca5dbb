// The diagnostics progress overlay over a stand-in settings screen.
import QtQuick
import Tavin.Settings
import Tavin.Support
import Tavin.Test

TestRoot {
    id: root

    property real progress: 0
    property string stageText: ""
    property int cancels: 0
    property int beneathClicks: 0

    initialItem: Rectangle {
        color: ThemePalette.background

        MouseArea {
            objectName: "beneath"
            width: 120
            height: 48
            onClicked: root.beneathClicks += 1
        }

        // A bright row of the screen beneath, beside the card.
        Rectangle {
            objectName: "brightBeneath"
            y: 64
            width: parent.width
            height: 40
            color: "white"
        }

        DiagnosticReportProgressSheet {
            objectName: "overlay"
            anchors.fill: parent
            progress: root.progress
            stageText: root.stageText
            onCancelRequested: root.cancels += 1
        }
    }
}
