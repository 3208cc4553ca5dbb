// A collapsible section of the Apps and websites panel: an icon tile, the
// title above a two-line subtitle and a turning arrow; a tap on the header
// runs `toggled`. The body grows open (220 ms) and fades in (160 ms); once
// open after a toggle, the page scrolls it into view.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

SectionCard {
    id: card

    property string glyph
    property string title
    property string subtitle
    property bool expanded: false
    default property alias body: bodyColumn.data
    signal toggled()

    property real openFactor: expanded ? 1 : 0
    Behavior on openFactor {
        NumberAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1, 1] }
    }
    // A toggle from the header asked for the revealed body to be shown.
    property bool revealPending: false
    onOpenFactorChanged: if (revealPending && openFactor === 1) reveal()
    onExpandedChanged: if (!expanded) revealPending = false

    // Scrolls the nearest Flickable around the card so that its end shows,
    // its header kept in view.
    function reveal() {
        revealPending = false
        for (let p = card.parent; p; p = p.parent) {
            if (p instanceof Flickable) {
                const top = card.mapToItem(p.contentItem, 0, 0).y
                const bottom = top + card.height
                const viewEnd = p.contentY + p.height
                if (bottom > viewEnd)
                    p.contentY = Math.max(0, Math.min(top, bottom - p.height, p.contentHeight - p.height))
                return
            }
        }
    }

    radius: ThemeSizes.radius3xl
    color: ThemePalette.surfaceContainer
    implicitHeight: header.implicitHeight + 28 + bodyClip.height

    // The header is a button: Tab reaches it, Space, Enter and Return toggle.
    AbstractButton {
        id: header
        objectName: "routingSectionHeader"
        x: 16
        y: 14
        width: parent.width - 32
        implicitHeight: headerRow.implicitHeight
        height: implicitHeight
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: card.title
        // Reported as expandable, expanded or collapsed, and sent as it changes (accessible_states.h).
        readonly property bool accessibleExpanded: card.expanded
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: {
            card.revealPending = !card.expanded
            card.toggled()
        }

        // The ring a little outside the header, in the card's margin.
        leftInset: -8
        rightInset: -8
        topInset: -6
        bottomInset: -6
        background: ControlFace {
            color: "transparent"
        }
        // The header's row as its own child: the size follows it.
        contentItem: null

        RowLayout {
            id: headerRow
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: ThemeSizes.spaceL

            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 38
                implicitHeight: 38
                radius: 11
                color: Qt.rgba(ThemePalette.seed.r, ThemePalette.seed.g, ThemePalette.seed.b, 0.14)

                GlyphText {
                    anchors.centerIn: parent
                    size: 20
                    glyph: card.glyph
                    color: ThemePalette.seed
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: ThemeSizes.space3xs

                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: card.title
                    font.pixelSize: ThemeSizes.typeTitleS
                    font.weight: Font.Bold
                    color: ThemePalette.onSurface
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    objectName: "routingSectionSubtitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: card.subtitle
                    font.pixelSize: ThemeSizes.typeBodyS
                    color: ThemePalette.onSurfaceVariant
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            GlyphText {
                Layout.alignment: Qt.AlignVCenter
                size: 18
                glyph: "⌄"
                color: ThemePalette.onSurfaceVariant
                rotation: card.expanded ? 180 : 0
                Behavior on rotation {
                    NumberAnimation { duration: 180; easing.type: Easing.Bezier; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1, 1] }
                }
            }
        }
    }

    Item {
        id: bodyClip
        anchors.top: header.bottom
        anchors.topMargin: card.openFactor > 0 ? 12 * card.openFactor : 0
        x: 16
        width: parent.width - 32
        height: bodyColumn.implicitHeight * card.openFactor
        clip: true
        visible: card.openFactor > 0

        ColumnLayout {
            id: bodyColumn
            width: parent.width
            spacing: ThemeSizes.spaceL
            opacity: card.expanded ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 160 } }
        }
    }
}
