// The support contacts panel in a settings-like card, its inputs set by the test.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support
import Tavin.Test

TestRoot {
    id: root

    property bool loading: false
    property var info: null
    property bool linkBusy: false
    property int chatOpens: 0
    property var copied: []

    initialItem: Rectangle {
        color: ThemePalette.background

        Flickable {
            anchors.fill: parent
            contentWidth: width
            contentHeight: card.height + 32
            clip: true

            SectionCard {
                id: card
                x: 16
                y: 16
                width: parent.width - 32
                height: panel.implicitHeight + 32

                SupportContactsPanel {
                    id: panel
                    x: 16
                    y: 16
                    width: parent.width - 32
                    loading: root.loading
                    info: root.info
                    linkBusy: root.linkBusy
                    onOpenSupportChat: root.chatOpens += 1
                    onCopyContact: function (text) { root.copied = root.copied.concat([text]) }
                }
            }
        }
    }
}
