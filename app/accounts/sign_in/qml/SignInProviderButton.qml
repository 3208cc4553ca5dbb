// The shared look of the sign-in-with buttons: a rounded tile, an icon tile
// at the start, the centred title and subtitle, and an empty space at the end
// that keeps the texts centred.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Ui

AbstractButton {
    id: button

    property string title
    property string subtitle
    property color backgroundColor
    property color disabledColor: ThemeSizes.veilL
    property color iconTileColor
    property color titleColor: "white"
    property color subtitleColor: ThemeSizes.inkXl
    // The icon, placed in the 40 x 40 tile.
    default property alias iconContent: iconTile.data

    implicitHeight: Math.max(64, row.implicitHeight + 20)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: title

    background: ControlFace {
        radius: ThemeSizes.radius2xl
        color: button.enabled ? button.backgroundColor : button.disabledColor
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, button.enabled ? 0.10 : 0.06)
        hoverVeil: ThemeSizes.veil2xs.a
        pressVeil: ThemeSizes.veilM.a
    }

    // The content as the button's own children, in the content's place: the
    // icon alias needs an id, and ids inside the deferred contentItem would
    // make it immediate.
    contentItem: null

    RowLayout {
        id: row
        x: button.leftPadding
        y: button.topPadding
        width: button.availableWidth
        height: button.availableHeight
        spacing: ThemeSizes.spaceS

        Rectangle {
            id: iconTile
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.leftMargin: ThemeSizes.spaceL
            radius: ThemeSizes.radiusL
            color: button.iconTileColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.space3xs

            PlainLabel {
                Layout.fillWidth: true
                text: button.title
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.Bold
                // Disabled tiles are translucent white: light text keeps it readable.
                color: button.enabled ? button.titleColor : ThemeSizes.inkS
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }

            PlainLabel {
                Layout.fillWidth: true
                text: button.subtitle
                font.pixelSize: ThemeSizes.typeCaption
                color: button.enabled ? button.subtitleColor : ThemeSizes.inkXs
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Item {
            Layout.preferredWidth: 40
            Layout.rightMargin: ThemeSizes.spaceL
        }
    }
}
