// Stand-in for the client version gate, with the values the real one is
// built with: its child, the link opener, the diagnostics report and the
// self-update platform. It shows its child until the version policy exists.
import QtQuick

Item {
    id: gate

    default property alias child: content.data
    property var openLink: function (url) {}
    property var sendReport: function () {}
    property string platform: "linux"

    Item {
        id: content
        anchors.fill: parent
    }
}
