// Stand-in for the client version gate, with the values the real one is
// built with: its child, the link opener, the diagnostics report and the
// self-update platform. The banner slot sits at the top of its area and the
// application fills the rest; it shows its child until the version policy exists.
import QtQuick
import QtQuick.Layouts
import Tavin.Ui

Item {
    id: gate

    default property alias child: content.data
    property var openLink: function (url) {}
    property var sendReport: function () {}
    property string platform: "linux"
    property QuickUiHost host: null

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BannerSlot {
            Layout.fillWidth: true
            host: gate.host
        }

        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
