// The home screen: the hero card (title row, status line, connect control,
// traffic badge, status, session time, location row, Disconnect) and the
// location panel (LocationPanel.qml). Two columns from 760 wide, else one.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

Rectangle {
    id: page
    objectName: "homePage"

    property HomePageState home
    // The session's traffic quota: {hasData, balanceBytes, quotaLimitExceeded}.
    property var trafficQuota: ({ hasData: false })
    // The traffic sampler's last sample: {downloadMbps, uploadMbps} (null when unknown).
    property var trafficStats: ({})
    property real topInset: 0
    property real bottomInset: 0

    // Animations and the session clock run only while the page is on screen:
    // not hidden (a page route over it hides it too) and its window neither
    // hidden nor minimised.
    readonly property bool animate: visible && Window.window !== null && Window.visibility !== Window.Hidden
                                    && Window.visibility !== Window.Minimized
    readonly property bool wide: width >= 760
    readonly property bool connected: home ? home.connected : false
    readonly property bool busy: home ? home.connecting : false
    readonly property bool disconnecting: home ? home.disconnecting : false
    readonly property bool showConnecting: busy && !connected && !disconnecting
    readonly property var selected: home && home.selectedLocationView.id !== undefined
                                    ? home.selectedLocationView : null

    color: ThemePalette.homeBackground

    Binding {
        target: page.home
        property: "shown"
        value: page.animate
        when: page.home !== null
    }
    // Arabic reads right to left; painted items keep their drawing.
    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    Flickable {
        id: scroller
        objectName: "homeScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.height + body.y + (page.wide ? page.bottomInset + 28 : page.bottomInset)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: body
            x: page.wide ? 24 : 0
            y: page.wide ? 24 : 0
            width: scroller.width - (page.wide ? 48 : 0)
            height: page.wide ? Math.max(hero.height, panel.height) : hero.height + panel.height + 20

            // --- hero card ---
            Item {
                id: hero
                objectName: "heroCard"
                // Positions are not mirrored by LayoutMirroring: the first column is on the right in Arabic.
                x: page.wide && AppTexts.rightToLeft ? body.width - width : 0
                width: page.wide ? (body.width - 20) / 2 : body.width
                height: heroColumn.implicitHeight + heroColumn.y + 24

                HeroBackground {
                    objectName: "heroBackground"
                    anchors.fill: parent
                    radius: page.wide ? 28 : 0
                    connected: page.connected
                    connecting: page.showConnecting
                    disconnecting: page.disconnecting
                }


                ColumnLayout {
                    id: heroColumn
                    x: 20
                    y: page.wide ? 20 : Math.max(36, page.topInset + 12)
                    width: parent.width - 40
                    spacing: ThemeSizes.spaceXl

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: ThemeSizes.spaceM
                        BirdMascot {
                            Layout.preferredWidth: 32
                            Layout.preferredHeight: 32
                            visualState: "mini"
                            size: 32
                            running: page.animate
                        }
                        Label {
                            objectName: "homeTitle"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: "Tavin VPN"
                            font.pixelSize: ThemeSizes.typeHeadlineS
                            font.bold: true
                            color: "white"
                            elide: Text.ElideRight
                        }
                        IconButton {
                            objectName: "homeSettingsButton"
                            glyph: "tune"
                            glyphSize: 22
                            color: "white"
                            tooltip: HomeTexts.settings
                            onClicked: page.home.openSettings()
                        }
                        IconButton {
                            objectName: "homeProfileButton"
                            glyph: "person"
                            glyphSize: 22
                            color: "white"
                            tooltip: HomeTexts.profile
                            onClicked: page.home.openAccount()
                        }
                    }

                    // Connection status line.
                    Rectangle {
                        id: statusLine
                        objectName: "connectionStatusLine"
                        readonly property var look: HomeTexts.looks.statusLine(page.connected, page.showConnecting,
                                                                                page.disconnecting)
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: lineRow.implicitWidth + 24
                        implicitHeight: lineRow.implicitHeight + 12
                        radius: height / 2
                        color: look.fill
                        // The connection's state is heard as it changes.
                        ChangeAnnouncer {
                            message: statusLine.look.text
                            live: page.animate
                        }
                        RowLayout {
                            id: lineRow
                            anchors.centerIn: parent
                            spacing: ThemeSizes.spaceXs
                            SymbolIcon { name: statusLine.look.icon; size: 16; color: statusLine.look.foreground }
                            PlainLabel {
                                objectName: "connectionStatusLineText"
                                text: statusLine.look.text
                                color: statusLine.look.foreground
                                font.pixelSize: ThemeSizes.typeBodyS
                                font.weight: Font.DemiBold
                            }
                        }
                    }

                    ConnectButton {
                        id: connectButton
                        Layout.alignment: Qt.AlignHCenter
                        connected: page.connected
                        connecting: page.showConnecting
                        disconnecting: page.disconnecting
                        enabled: !page.busy
                        animate: page.animate
                        onTapped: page.home.toggle()
                    }

                    // Traffic badge.
                    Rectangle {
                        id: trafficBadge
                        objectName: "trafficBadge"
                        readonly property var look: HomeTexts.looks.trafficBadge(
                            !!page.trafficQuota.hasData, page.trafficQuota.balanceBytes || 0,
                            !!page.trafficQuota.quotaLimitExceeded, page.selected ? page.selected.overQuota : false)
                        visible: look.shown
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: 240
                        implicitWidth: Math.min(240, badgeRow.implicitWidth + 24)
                        implicitHeight: badgeRow.implicitHeight + 10
                        radius: height / 2
                        color: ThemeSizes.veilXl
                        border.color: Qt.rgba(look.accent.r, look.accent.g, look.accent.b, 0.55)
                        RowLayout {
                            id: badgeRow
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, 216)
                            spacing: ThemeSizes.spaceXs
                            SymbolIcon { name: "shield"; size: 16; color: trafficBadge.look.accent }
                            PlainLabel {
                                Layout.fillWidth: true
                                text: trafficBadge.look.text
                                color: "white"
                                font.pixelSize: ThemeSizes.typeBodyS
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                        }
                    }

                    PlainLabel {
                        objectName: "homeStatusLabel"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: HomeTexts.looks.statusLabel(page.connected, page.showConnecting, page.disconnecting,
                                                          page.selected !== null)
                        font.pixelSize: ThemeSizes.typeDisplayS
                        font.bold: true
                        color: "white"
                        wrapMode: Text.Wrap
                    }

                    PlainLabel {
                        objectName: "sessionTime"
                        visible: page.connected && !page.disconnecting
                        Layout.alignment: Qt.AlignHCenter
                        text: HomeLooks.sessionTime(page.home ? page.home.sessionSeconds : 0)
                        font.family: "monospace"
                        font.bold: true
                        font.pixelSize: ThemeSizes.typeTitleL
                        color: ThemeSizes.ink3xl
                    }

                    // Location row.
                    RowLayout {
                        objectName: "heroLocationRow"
                        visible: page.selected !== null
                        Layout.alignment: Qt.AlignHCenter
                        Layout.fillWidth: false
                        Layout.maximumWidth: heroColumn.width
                        spacing: ThemeSizes.spaceS
                        CountryFlag {
                            code: page.selected ? page.selected.code : ""
                            Layout.preferredWidth: 28
                            Layout.preferredHeight: 20
                        }
                        PlainLabel {
                            Layout.maximumWidth: heroColumn.width - 120
                            text: page.selected ? page.selected.title : ""
                            color: "white"
                            font.pixelSize: ThemeSizes.typeBodyL
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        PingBadge {
                            visible: page.connected && page.selected !== null && page.selected.latencyMs !== null
                            text: page.selected && page.selected.latencyMs !== null ? page.selected.latencyMs + " ms" : ""
                            tint: page.home && page.home.connectionUnstable ? ThemePalette.danger : "white"
                        }
                    }

                    ActionButton {
                        objectName: "disconnectButton"
                        visible: page.connected
                        enabled: !page.busy
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 200
                        implicitHeight: 41
                        topInset: 6
                        bottomInset: 6
                        kind: "outlined"
                        pill: true
                        cornerRadius: (height - topInset - bottomInset) / 2
                        fontSize: ThemeSizes.typeBody
                        fontWeight: Font.Medium
                        text: HomeTexts.disconnectButton
                        contentColor: enabled ? "white" : ThemeSizes.ink2xs
                        outlineColor: Qt.rgba(1, 1, 1, enabled ? 0.7 : 0.3)
                        outlineWidth: 1.5
                        onClicked: page.home.requestDisconnect()
                    }
                }

                // Over the whole card; it takes no input.
                HomeParticleField {
                    anchors.fill: parent
                    count: page.wide ? 16 : 12
                    running: page.animate
                }
            }

            // --- location panel ---
            LocationPanel {
                id: panel
                objectName: "locationPanel"
                x: page.wide ? (AppTexts.rightToLeft ? 0 : hero.width + 20) : 16
                y: page.wide ? 0 : hero.height + 20
                width: page.wide ? hero.width : body.width - 32
                home: page.home
                selected: page.selected
                connected: page.connected
                animate: page.animate
                trafficStats: page.trafficStats
            }
        }
    }
}
