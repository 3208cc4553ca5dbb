// The Exceptions sheet: quick services, regions, domains and IP rules on the
// sheet state's working copies. Cancel, a tap outside or a drag down close it
// without a result; Save closes it with the state's result.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

Item {
    id: root

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: RoutingTexts.exceptionsTitle

    property RouteContext route: null
    property ExceptionsSheetState sheet: null
    // Read once per change: the state builds the lists anew on every read.
    readonly property var serviceTiles: sheet ? sheet.serviceTiles : []
    readonly property var regionTiles: sheet ? sheet.regionTiles : []

    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true
    implicitHeight: column.implicitHeight + 24

    component RuleListEditor: Rectangle {
        id: editor
        property string glyph
        property string label
        property string hint
        property alias text: area.text
        property alias area: area
        Layout.fillWidth: true
        implicitHeight: editorColumn.implicitHeight + 24
        radius: ThemeSizes.radiusXl
        color: ThemePalette.surfaceContainerHigh

        ColumnLayout {
            id: editorColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: ThemeSizes.spaceL
            spacing: ThemeSizes.spaceS
            RowLayout {
                spacing: ThemeSizes.spaceS
                GlyphText { size: 16; glyph: editor.glyph; color: ThemePalette.onSurfaceVariant }
                PlainLabel {
                    text: editor.label
                    font.pixelSize: ThemeSizes.typeBody
                    font.weight: Font.DemiBold
                    color: ThemePalette.onSurface
                }
            }
            TextArea {
                id: area
                // Domains and addresses read left to right in every language.
                LayoutMirroring.enabled: false
                Layout.fillWidth: true
                Layout.minimumHeight: 92
                placeholderText: editor.hint
                Accessible.name: editor.label
                wrapMode: TextEdit.Wrap
                font.pixelSize: ThemeSizes.typeBody
                color: ThemePalette.onSurface
                placeholderTextColor: ThemeSizes.ink3xs
                horizontalAlignment: Text.AlignLeft
                background: FieldFrame {
                    radius: ThemeSizes.radiusM
                    color: Qt.rgba(0, 0, 0, 0.25)
                }
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 20
            width: flick.width - 40
            spacing: ThemeSizes.spaceXl

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: RoutingTexts.exceptionsTitle
                font.pixelSize: ThemeSizes.typeHeadlineS
                font.weight: Font.Bold
                color: ThemePalette.onSurface
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: RoutingTexts.exceptionsLine
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
            }

            // Quick services.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: servicesColumn.implicitHeight + 24
                radius: ThemeSizes.radius2xl
                color: ThemePalette.surfaceContainer
                border.color: ThemeSizes.veil2xs

                ColumnLayout {
                    id: servicesColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: ThemeSizes.spaceL
                    spacing: ThemeSizes.spaceS
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: RoutingTexts.quickServices
                        font.pixelSize: ThemeSizes.typeBodyL
                        font.weight: Font.Bold
                        color: ThemePalette.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: RoutingTexts.quickServicesNote
                        font.pixelSize: ThemeSizes.typeCaption
                        color: ThemePalette.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: ThemeSizes.spaceS
                        rowSpacing: ThemeSizes.spaceS
                        // By count: a toggle publishes new lists, and the tiles
                        // (the focused one among them) stay.
                        Repeater {
                            model: root.serviceTiles.length
                            QuickServiceTile {
                                required property int index
                                readonly property var service: root.serviceTiles[index] || ({})
                                objectName: "service_" + service.id
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                Layout.fillHeight: true
                                name: service.name || ""
                                description: service.description || ""
                                glyph: service.glyph || ""
                                accent: service.color || ThemePalette.seed
                                selected: service.selected === true
                                onTapped: root.sheet.toggleService(service.id)
                            }
                        }
                    }
                }
            }

            // Regions.
            RowLayout {
                Layout.fillWidth: true
                spacing: ThemeSizes.spaceS
                Repeater {
                    model: root.regionTiles.length
                    RegionOptionTile {
                        required property int index
                        readonly property var region: root.regionTiles[index] || ({})
                        objectName: "sheetRegion_" + region.code
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        code: region.code || ""
                        label: region.label || ""
                        selected: region.selected === true
                        onTapped: root.sheet.toggleRegion(region.code)
                    }
                }
            }

            RuleListEditor {
                id: domainsEditor
                objectName: "domainsEditor"
                glyph: "◎"
                label: RoutingTexts.domains
                hint: RoutingTexts.domainsHint
                // Set once: the field owns its text (and cursor) from then on.
                Component.onCompleted: if (root.sheet) text = root.sheet.domainsText
                onTextChanged: if (root.sheet) root.sheet.domainsText = text
            }
            RuleListEditor {
                id: ipEditor
                objectName: "ipEditor"
                glyph: "#"
                label: RoutingTexts.ipCidr
                hint: RoutingTexts.ipHint
                Component.onCompleted: if (root.sheet) text = root.sheet.ipRulesText
                onTextChanged: if (root.sheet) root.sheet.ipRulesText = text
            }
            PlainLabel {
                objectName: "ipRulesError"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.sheet ? root.sheet.ipRulesError : ""
                wrapMode: Text.Wrap
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.error

                Announcer {
                    text: parent.text
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: ThemeSizes.spaceM
                ActionButton {
                    objectName: "exceptionsCancel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 46
                    topInset: 6
                    bottomInset: 6
                    kind: "outlined"
                    text: RoutingTexts.cancel
                    fontWeight: Font.Normal
                    contentColor: ThemePalette.onSurface
                    outlineColor: ThemeSizes.veil2xl
                    onClicked: if (root.route) root.route.dismiss()
                }
                ActionButton {
                    objectName: "exceptionsSave"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 46
                    topInset: 6
                    bottomInset: 6
                    text: RoutingTexts.save
                    fontWeight: Font.DemiBold
                    onClicked: if (root.route && root.sheet && root.sheet.checkRules()) root.route.close(root.sheet.result())
                }
            }
        }
    }
}
