// The home's location panel: its header with the count, the location card,
// the speed and ping meter (while connected), the Apps and websites panel and
// the status message. The page places it beside or below the hero card.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

ColumnLayout {
    id: panel

    property HomePageState home
    // The selected location's view (null when none is selected).
    property var selected: null
    property bool connected: false
    property bool animate: false
    // The traffic sampler's last sample: {downloadMbps, uploadMbps}.
    property var trafficStats: ({})

    spacing: ThemeSizes.spaceXl

    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "locationPanelTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: HomeTexts.panelTitle
            font.bold: true
            font.pixelSize: ThemeSizes.typeTitle
            color: "white"
            elide: Text.ElideRight
        }
        Label {
            objectName: "locationCount"
            text: HomeTexts.locationsCount
                  + (panel.home ? panel.home.locationViews.length : 0)
            color: ThemeSizes.inkS
        }
    }

    LocationCard {
        Layout.fillWidth: true
        home: panel.home
        animate: panel.animate
    }

    // Speed and ping meter.
    RowLayout {
        objectName: "speedPingMeter"
        visible: panel.connected && panel.selected !== null
        Layout.fillWidth: true
        spacing: ThemeSizes.spaceM
        Repeater {
            model: 3
            Rectangle {
                id: meterCell
                required property int index
                readonly property var latency: panel.selected ? panel.selected.latencyMs : null
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: cell.implicitHeight + 20
                radius: ThemeSizes.radius2xl
                color: ThemeSizes.veil2xs
                ColumnLayout {
                    id: cell
                    anchors.centerIn: parent
                    width: parent.width - 12
                    spacing: ThemeSizes.space3xs
                    PlainLabel {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        font.bold: true
                        font.pixelSize: ThemeSizes.typeTitleS
                        elide: Text.ElideRight
                        text: meterCell.index === 0
                              ? (meterCell.latency === null ? "..." : meterCell.latency + " ms")
                              : HomeTexts.looks.mbps(meterCell.index === 1 ? panel.trafficStats.downloadMbps
                                                                           : panel.trafficStats.uploadMbps)
                        color: meterCell.index === 0 ? HomeLooks.pingColor(meterCell.latency)
                                                     : meterCell.index === 1 ? ThemePalette.downloadRate
                                                                             : ThemePalette.uploadRate
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: ThemeSizes.typeCaption
                        color: ThemePalette.homeCaption
                        elide: Text.ElideRight
                        text: [HomeTexts.ping, HomeTexts.download, HomeTexts.upload][meterCell.index]
                    }
                }
            }
        }
    }

    AppsAndWebsitesPanel {
        objectName: "routingPanel"
        Layout.fillWidth: true
        routing: panel.home ? panel.home.routing : null
    }

    PlainLabel {
        objectName: "homeStatusMessage"
        readonly property string message: panel.home ? panel.home.statusText : ""
        visible: message !== "" && message !== HomeTexts.connected
                 && message !== HomeTexts.disconnected
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: message
        color: ThemeSizes.inkL
        wrapMode: Text.Wrap

        // Heard as it appears, unless it only names the connection's state or a snack bar says it.
        ChangeAnnouncer {
            message: panel.home ? panel.home.statusNotice : ""
            live: panel.animate
        }
    }
}
