// The home screen's Apps and websites panel: what opens directly (regions,
// the Exceptions sheet) and VPN by app. Every value comes from the home
// state's routing panel (`view`, a RoutingPanelView); taps go to its actions,
// which refuse while the connection is up or being made.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

ColumnLayout {
    id: panel

    property RoutingPanelState routing: null
    readonly property routingPanelView view: routing ? routing.view : blank
    // Shown while no panel state is set: everything empty.
    property routingPanelView blank
    readonly property bool locked: view.locked === true

    spacing: ThemeSizes.spaceL

    RowLayout {
        Layout.fillWidth: true
        spacing: ThemeSizes.spaceL

        Rectangle {
            implicitWidth: 38
            implicitHeight: 38
            radius: 11
            color: ThemeSizes.veilXs
            GlyphText { anchors.centerIn: parent; size: 20; glyph: panel.view.panelGlyph || ""; color: ThemePalette.onSurface }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: panel.view.panelTitle || ""
                font.pixelSize: ThemeSizes.typeTitle
                font.weight: Font.Bold
                color: ThemePalette.onSurface
                wrapMode: Text.Wrap
            }
            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: panel.view.panelSubtitle || ""
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }

    RoutingSectionCard {
        objectName: "exceptionsSection"
        Layout.fillWidth: true
        glyph: panel.view.exceptionsGlyph || ""
        title: panel.view.exceptionsTitle || ""
        subtitle: panel.view.exceptionsSummary || ""
        expanded: panel.view.exceptionsExpanded === true
        onToggled: panel.routing.toggleExceptionsSection()

        // The direct-region card.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: regionColumn.implicitHeight + 24
            radius: ThemeSizes.radiusXl
            color: "transparent"
            border.width: 1
            border.color: panel.view.regionsActive ? Qt.rgba(0xF5 / 255, 0x9E / 255, 0x0B / 255, 0.55) : ThemeSizes.veilXs

            ColumnLayout {
                id: regionColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: ThemeSizes.spaceL
                spacing: ThemeSizes.spaceS

                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: panel.view.regionCardTitle || ""
                    font.pixelSize: ThemeSizes.typeBody
                    font.weight: Font.DemiBold
                    color: ThemePalette.onSurface
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    objectName: "regionLine"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: panel.view.regionLine || ""
                    font.pixelSize: ThemeSizes.typeCaption
                    color: ThemePalette.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: ThemeSizes.spaceS
                    // By count: a tap publishes a new list, and the tiles (the
                    // focused one among them) stay.
                    Repeater {
                        model: (panel.view.regions || []).length
                        RegionOptionTile {
                            required property int index
                            readonly property var region: (panel.view.regions || [])[index] || ({})
                            objectName: "homeRegion_" + region.code
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            code: region.code || ""
                            label: region.label || ""
                            selected: region.selected === true
                            enabled: !panel.locked
                            onTapped: panel.routing.tapDirectRegion(region.code)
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
            text: panel.view.configureText || ""
            maximumLineCount: 4
            fontSize: ThemeSizes.typeBody
            fontWeight: Font.DemiBold
            onClicked: panel.routing.tapConfigureExceptions()
        }
    }

    RoutingSectionCard {
        objectName: "appRoutingSection"
        Layout.fillWidth: true
        glyph: panel.view.appRoutingGlyph || ""
        title: panel.view.appRoutingTitle || ""
        subtitle: panel.view.appRoutingSummary || ""
        expanded: panel.view.appRoutingExpanded === true
        onToggled: panel.routing.toggleAppRoutingSection()

        // The per-app switch card.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: switchRow.implicitHeight + 24
            radius: ThemeSizes.radiusXl
            color: ThemePalette.surfaceContainerHigh
            opacity: panel.locked ? 0.6 : 1

            MouseArea {
                anchors.fill: parent
                enabled: !panel.locked
                onClicked: panel.routing.tapPerAppRouting(!(panel.view.perAppEnabled === true))
            }

            RowLayout {
                id: switchRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: ThemeSizes.spaceL
                spacing: ThemeSizes.spaceL

                GlyphText {
                    size: 22
                    glyph: panel.view.perAppEnabled ? "◉" : "○"
                    color: panel.view.perAppEnabled ? ThemePalette.seed : ThemePalette.onSurfaceVariant
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: ThemeSizes.space3xs
                    PlainLabel {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: panel.view.perAppTitle || ""
                        font.pixelSize: ThemeSizes.typeBody
                        font.weight: Font.DemiBold
                        color: ThemePalette.onSurface
                        wrapMode: Text.Wrap
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: panel.view.perAppLine || ""
                        font.pixelSize: ThemeSizes.typeCaption
                        color: ThemePalette.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
                ToggleSwitch {
                    objectName: "perAppSwitch"
                    text: panel.view.perAppTitle || ""
                    checked: panel.view.perAppEnabled === true
                    enabled: !panel.locked
                    // The state decides; the switch only shows it.
                    onToggled: {
                        const wanted = checked
                        checked = Qt.binding(function () { return panel.view.perAppEnabled === true })
                        panel.routing.tapPerAppRouting(wanted)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: panel.view.perAppEnabled === true
            spacing: ThemeSizes.spaceS
            Repeater {
                model: [{ mode: AppRoutingMode.EverythingExcept, name: "everythingExcept", text: panel.view.everythingExcept || "" },
                        { mode: AppRoutingMode.OnlySelected, name: "onlySelected", text: panel.view.onlySelected || "" }]
                Chip {
                    required property var modelData
                    objectName: "modeChip_" + modelData.name
                    chosen: panel.view.mode === modelData.mode
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    enabled: !panel.locked
                    topInset: 6
                    bottomInset: 6
                    text: modelData.text
                    onClicked: panel.routing.tapAppBypassMode(modelData.mode)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: (panel.view.hint || "") !== ""
            implicitHeight: hintLabel.implicitHeight + 20
            radius: ThemeSizes.radiusL
            color: ThemeSizes.veil2xs
            PlainLabel {
                id: hintLabel
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: ThemeSizes.spaceL
                horizontalAlignment: Text.AlignLeft
                text: panel.view.hint || ""
                font.pixelSize: ThemeSizes.typeCaption
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }

        Repeater {
            model: panel.view.selectedApps || []
            SelectedAppTile {
                required property var modelData
                Layout.fillWidth: true
                app: modelData
                onRemoveClicked: panel.routing.tapRemoveSelectedApp(modelData.id)
            }
        }

        ProgressBar {
            Layout.fillWidth: true
            visible: panel.view.installedAppsLoading === true
            indeterminate: true
            implicitHeight: 3
        }

        ActionButton {
            id: chooseButton
            objectName: "chooseApps"
            Layout.fillWidth: true
            enabled: panel.view.chooseAppsEnabled === true
            implicitHeight: 44
            topInset: 6
            bottomInset: 6
            text: panel.view.chooseAppsText || ""
            fontSize: ThemeSizes.typeBody
            fontWeight: Font.DemiBold
            onClicked: panel.routing.tapChooseApps()
        }
    }
}
