// The app selection screen in its sheet: header with the counter, search,
// the rows (a tick each), the next page near the end, Reset and Apply.
// Apply closes the route with the selected ids; the close button, a tap
// outside and a drag down close it without a result.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

Item {
    id: root

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: root.screen ? root.screen.title : ""

    property RouteContext route: null
    property AppSelectionScreenState screen: null

    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: ThemeSizes.space2xl
        anchors.rightMargin: ThemeSizes.space2xl
        anchors.bottomMargin: ThemeSizes.space2xl
        spacing: ThemeSizes.spaceM

        RowLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.space2xs

            ColumnLayout {
                Layout.fillWidth: true
                spacing: ThemeSizes.space3xs
                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.screen ? root.screen.title : ""
                    font.pixelSize: ThemeSizes.typeTitleXl
                    font.weight: Font.Bold
                    color: ThemePalette.onSurface
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    objectName: "selectionCounter"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.screen ? root.screen.counterText : ""
                    font.pixelSize: ThemeSizes.typeBodyS
                    color: ThemePalette.onSurfaceVariant
                }
            }

            Spinner {
                running: visible
                visible: root.screen && root.screen.searching
                implicitWidth: 24
                implicitHeight: 24
            }
            IconButton {
                objectName: "refreshApps"
                visible: !(root.screen && root.screen.searching)
                implicitWidth: 40
                implicitHeight: 40
                tooltip: RoutingTexts.refresh
                character: "⟳"
                glyphSize: 18
                onClicked: root.screen.refresh()
            }
            IconButton {
                objectName: "closeSelection"
                implicitWidth: 40
                implicitHeight: 40
                tooltip: RoutingTexts.close
                character: "✕"
                glyphSize: 16
                onClicked: if (root.route) root.route.dismiss()
            }
        }

        TextField {
            id: search
            objectName: "searchApps"
            Accessible.name: RoutingTexts.searchApps
            Layout.fillWidth: true
            placeholderText: RoutingTexts.searchApps
            // Padding does not follow the mirroring: the glyph sits at the start.
            leftPadding: root.LayoutMirroring.enabled ? 12 : 42
            rightPadding: root.LayoutMirroring.enabled ? 42 : 12
            font.pixelSize: ThemeSizes.typeBody
            color: ThemePalette.onSurface
            placeholderTextColor: ThemeSizes.ink2xs
            horizontalAlignment: Text.AlignLeft
            onTextEdited: root.screen.onQueryChanged(text)
            background: FieldFrame {
                implicitHeight: 44
                GlyphText {
                    anchors.verticalCenter: parent.verticalCenter
                    x: root.LayoutMirroring.enabled ? parent.width - width - 12 : 12
                    size: 24
                    glyph: "⌕"
                    color: ThemePalette.onSurfaceVariant
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppList {
                id: list
                objectName: "appList"
                anchors.fill: parent
                screen: root.screen
                clip: true
                visible: root.screen && !root.screen.empty
                model: root.screen ? root.screen.rows : null
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                reuseItems: true
                // Up, Down, Home and End move between the apps.
                ListWalk.choice: true

                function checkEnd() {
                    if (root.screen)
                        root.screen.onScroll(Math.max(0, contentHeight - height - contentY), visible)
                }
                onContentYChanged: checkEnd()
                onContentHeightChanged: checkEnd()

                // The row is the choice, named by its app: a Tab stop that
                // ticks it on a tap, Space, Enter or Return; the box inside
                // only shows it (accessible_states.h keeps the role and the state).
                delegate: PressableFace {
                    id: row
                    required property string appId
                    required property string name
                    required property string subtitle
                    required property bool ticked
                    required property string iconUrl
                    required property string glyph
                    required property color glyphColor
                    width: ListView.view.width
                    implicitHeight: 58
                    ringRadius: ThemeSizes.radiusM
                    readonly property int accessibleRole: Accessible.CheckBox
                    readonly property bool accessibleChecked: ticked
                    text: name
                    // A pooled row is only culled, and a row still being made has
                    // no app yet: hidden, Tab and assistive tools skip them.
                    property bool pooled: false
                    ListView.onPooled: pooled = true
                    ListView.onReused: pooled = false
                    visible: !pooled && appId !== ""
                    onClicked: (row.ListView.view as AppList).screen.toggleSelection(appId)

                    Rectangle {
                        anchors.fill: parent
                        color: row.down ? ThemeSizes.veil2xs : "transparent"
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: ThemeSizes.veil2xs
                        }
                    }

                    RowLayout {
                        anchors.fill: parent
                        spacing: ThemeSizes.spaceL
                        AppIconView {
                            Layout.leftMargin: ThemeSizes.space2xs
                            size: 36
                            cornerRadius: ThemeSizes.radiusM
                            iconUrl: row.iconUrl
                            glyph: row.glyph
                            glyphColor: row.glyphColor
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            PlainLabel {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: row.name
                                font.pixelSize: ThemeSizes.typeBody
                                color: ThemePalette.onSurface
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            PlainLabel {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: row.subtitle
                                font.pixelSize: ThemeSizes.typeCaption
                                color: ThemePalette.onSurfaceVariant
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        CheckBox {
                            objectName: "appCheck"
                            checked: row.ticked
                            focusPolicy: Qt.NoFocus
                            Accessible.ignored: true
                            // The state decides; the box shows it.
                            onToggled: {
                                checked = Qt.binding(function () { return row.ticked })
                                (row.ListView.view as AppList).screen.toggleSelection(row.appId)
                            }
                        }
                    }
                }

                footer: Item {
                    id: listFooter
                    readonly property AppSelectionScreenState screen: ListView.view ? (ListView.view as AppList).screen : null
                    width: ListView.view ? ListView.view.width : 0
                    height: listFooter.screen && listFooter.screen.hasMore ? 56 : 0
                    visible: height > 0
                    Spinner {
                        running: visible
                        anchors.centerIn: parent
                        visible: listFooter.screen && listFooter.screen.loadingMore
                        implicitWidth: 24
                        implicitHeight: 24
                    }
                    Button {
                        objectName: "loadMore"
                        anchors.centerIn: parent
                        visible: listFooter.screen && !listFooter.screen.loadingMore
                        flat: true
                        text: RoutingTexts.loadMore
                        Accessible.name: text
                        onClicked: listFooter.screen.loadMore()
                    }
                }
            }

            Spinner {
                running: visible
                anchors.centerIn: parent
                visible: root.screen && root.screen.empty && root.screen.searching
                implicitWidth: 32
                implicitHeight: 32
            }
            Label {
                objectName: "nothingFound"
                anchors.centerIn: parent
                visible: root.screen && root.screen.empty && !root.screen.searching
                text: RoutingTexts.nothingFound
                font.pixelSize: ThemeSizes.typeBodyL
                color: ThemePalette.onSurfaceVariant

                // A search's empty result is heard as it shows.
                Announcer {
                    text: parent.visible ? parent.text : ""
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceM
            ActionButton {
                objectName: "resetSelection"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 46
                topInset: 6
                bottomInset: 6
                kind: "outlined"
                text: RoutingTexts.reset
                fontWeight: Font.Normal
                contentColor: ThemePalette.onSurface
                outlineColor: ThemeSizes.veil2xl
                onClicked: root.screen.reset()
            }
            ActionButton {
                objectName: "applySelection"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                implicitHeight: 46
                topInset: 6
                bottomInset: 6
                text: RoutingTexts.apply
                fontWeight: Font.DemiBold
                onClicked: if (root.route) root.route.close(root.screen.selectedIds())
            }
        }
    }
}
