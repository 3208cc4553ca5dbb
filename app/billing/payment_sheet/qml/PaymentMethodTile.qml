// One payment method: its icon in a tinted square, the title over the
// subtitle, and a chevron in the reading direction. The whole row is the button.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

AbstractButton {
    id: tile

    property string title
    property string subtitle
    property string glyph
    property color iconColor: BillingPalette.card
    property color iconBackground: Qt.rgba(iconColor.r, iconColor.g, iconColor.b, 0.1)

    implicitHeight: Math.max(72, row.implicitHeight + 24)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: ControlFace {
        radius: ThemeSizes.radius2xl
        color: "transparent"
        border.width: 1
        border.color: ThemePalette.outline
        hoverVeil: ThemeSizes.veil3xs.a
        pressVeil: ThemeSizes.veilXs.a
    }

    // The content as the button's own children: ids inside a deferred contentItem are not allowed.
    contentItem: null

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: ThemeSizes.spaceL
        anchors.rightMargin: ThemeSizes.spaceL
        spacing: ThemeSizes.spaceL

        Rectangle {
            width: 48
            height: 48
            radius: ThemeSizes.radiusL
            anchors.verticalCenter: parent.verticalCenter
            color: tile.iconBackground
            SymbolIcon {
                anchors.centerIn: parent
                name: tile.glyph
                size: 24
                color: tile.iconColor
            }
        }

        Column {
            width: row.width - 48 - 24 - row.spacing * 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: ThemeSizes.space3xs
            PlainLabel {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: tile.title
                font.pixelSize: ThemeSizes.typeTitleS
                font.weight: Font.DemiBold
                color: ThemePalette.onSurface
                wrapMode: Text.Wrap
            }
            PlainLabel {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: tile.subtitle
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 24
            mirrored: AppTexts.rightToLeft
            color: ThemePalette.onSurfaceVariant
        }
    }
}
