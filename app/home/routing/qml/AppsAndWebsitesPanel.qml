// The home screen's Apps and websites panel: what opens directly (regions,
// the Exceptions sheet) and VPN by app. Every value comes from the home
// state's `routing` value (RoutingPanelView); taps go to its actions, which
// refuse while the connection is up or being made.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

ColumnLayout {
    id: panel

    property HomePageState home: null
    property bool dark: true
    readonly property routingPanelView r: home ? home.routing : blank
    // Shown while no home is set: everything empty.
    property routingPanelView blank
    readonly property bool locked: r.locked === true

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Rectangle {
            implicitWidth: 38
            implicitHeight: 38
            radius: 11
            color: Qt.rgba(1, 1, 1, 0.08)
            GlyphText { anchors.centerIn: parent; size: 20; glyph: panel.r.panelGlyph || ""; color: ThemePalette.onSurface }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: panel.r.panelTitle || ""
                font.pixelSize: 17
                font.weight: Font.Bold
                color: ThemePalette.onSurface
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: panel.r.panelSubtitle || ""
                font.pixelSize: 13
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }

    RoutingSectionCard {
        objectName: "exceptionsSection"
        Layout.fillWidth: true
        dark: panel.dark
        glyph: panel.r.exceptionsGlyph || ""
        title: panel.r.exceptionsTitle || ""
        subtitle: panel.r.exceptionsSummary || ""
        expanded: panel.r.exceptionsExpanded === true
        onToggled: panel.home.toggleExceptionsSection()

        // The direct-region card.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: regionColumn.implicitHeight + 24
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: panel.r.regionsActive ? Qt.rgba(0xF5 / 255, 0x9E / 255, 0x0B / 255, 0.55) : Qt.rgba(1, 1, 1, 0.08)

            ColumnLayout {
                id: regionColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: panel.r.regionCardTitle || ""
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: ThemePalette.onSurface
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "regionLine"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: panel.r.regionLine || ""
                    font.pixelSize: 12
                    color: ThemePalette.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: panel.r.regions || []
                        RegionOptionTile {
                            required property var modelData
                            objectName: "homeRegion_" + modelData.code
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            code: modelData.code
                            label: modelData.label
                            selected: modelData.selected
                            enabled: !panel.locked
                            dark: panel.dark
                            onTapped: panel.home.tapDirectRegion(modelData.code)
                        }
                    }
                }
            }
        }

        ActionButton {
            id: configureButton
            objectName: "configureExceptions"
            Layout.fillWidth: true
            enabled: !panel.locked
            implicitHeight: Math.max(44, contentItem.implicitHeight + 20)
            topInset: 6
            bottomInset: 6
            text: panel.r.configureText || ""
            maximumLineCount: 4
            fontSize: 14
            fontWeight: Font.DemiBold
            onClicked: panel.home.tapConfigureExceptions()
        }
    }

    RoutingSectionCard {
        objectName: "appRoutingSection"
        Layout.fillWidth: true
        dark: panel.dark
        glyph: panel.r.appRoutingGlyph || ""
        title: panel.r.appRoutingTitle || ""
        subtitle: panel.r.appRoutingSummary || ""
        expanded: panel.r.appRoutingExpanded === true
        onToggled: panel.home.toggleAppRoutingSection()

        // The per-app switch card.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: switchRow.implicitHeight + 24
            radius: 14
            color: ThemePalette.surfaceContainerHigh
            opacity: panel.locked ? 0.6 : 1

            MouseArea {
                anchors.fill: parent
                enabled: !panel.locked
                onClicked: panel.home.tapPerAppRouting(!(panel.r.perAppEnabled === true))
            }

            RowLayout {
                id: switchRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 12
                spacing: 12

                GlyphText {
                    size: 22
                    glyph: panel.r.perAppEnabled ? "◉" : "○"
                    color: panel.r.perAppEnabled ? ThemePalette.seed : ThemePalette.onSurfaceVariant
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: panel.r.perAppTitle || ""
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: ThemePalette.onSurface
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: panel.r.perAppLine || ""
                        font.pixelSize: 12
                        color: ThemePalette.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
                ToggleSwitch {
                    objectName: "perAppSwitch"
                    text: panel.r.perAppTitle || ""
                    checked: panel.r.perAppEnabled === true
                    enabled: !panel.locked
                    // The state decides; the switch only shows it.
                    onToggled: {
                        const wanted = checked
                        checked = Qt.binding(function () { return panel.r.perAppEnabled === true })
                        panel.home.tapPerAppRouting(wanted)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: panel.r.perAppEnabled === true
            spacing: 8
            Repeater {
                model: [{ mode: 1, text: panel.r.everythingExcept || "" }, { mode: 2, text: panel.r.onlySelected || "" }]
                Chip {
                    required property var modelData
                    objectName: "modeChip_" + modelData.mode
                    chosen: panel.r.mode === modelData.mode
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    enabled: !panel.locked
                    topInset: 6
                    bottomInset: 6
                    text: modelData.text
                    onClicked: panel.home.tapAppBypassMode(modelData.mode)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: (panel.r.hint || "") !== ""
            implicitHeight: hintLabel.implicitHeight + 20
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.05)
            Label {
                id: hintLabel
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 12
                horizontalAlignment: Text.AlignLeft
                text: panel.r.hint || ""
                font.pixelSize: 12
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }

        Repeater {
            model: panel.r.selectedApps || []
            SelectedAppTile {
                required property var modelData
                Layout.fillWidth: true
                app: modelData
                onRemoveClicked: panel.home.tapRemoveSelectedApp(modelData.id)
            }
        }

        ProgressBar {
            Layout.fillWidth: true
            visible: panel.r.installedAppsLoading === true
            indeterminate: true
            implicitHeight: 3
        }

        ActionButton {
            id: chooseButton
            objectName: "chooseApps"
            Layout.fillWidth: true
            enabled: panel.r.chooseAppsEnabled === true
            implicitHeight: 44
            topInset: 6
            bottomInset: 6
            text: panel.r.chooseAppsText || ""
            fontSize: 14
            fontWeight: Font.DemiBold
            onClicked: panel.home.tapChooseApps()
        }
    }
}
