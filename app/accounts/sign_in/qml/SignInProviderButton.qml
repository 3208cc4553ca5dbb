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
    property color disabledColor: Qt.rgba(1, 1, 1, 0.14)
    property color iconTileColor
    property color titleColor: "white"
    property color subtitleColor: Qt.rgba(1, 1, 1, 0.78)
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
        radius: 16
        color: button.enabled ? button.backgroundColor : button.disabledColor
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, button.enabled ? 0.10 : 0.06)
        hoverVeil: 0.05
        pressVeil: 0.12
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
        spacing: 8

        Rectangle {
            id: iconTile
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.leftMargin: 12
            radius: 12
            color: button.iconTileColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            PlainLabel {
                Layout.fillWidth: true
                text: button.title
                font.pixelSize: 15
                font.weight: Font.Bold
                // Disabled tiles are translucent white: light text keeps it readable.
                color: button.enabled ? button.titleColor : Qt.rgba(1, 1, 1, 0.6)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }

            PlainLabel {
                Layout.fillWidth: true
                text: button.subtitle
                font.pixelSize: 12
                color: button.enabled ? button.subtitleColor : Qt.rgba(1, 1, 1, 0.45)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Item {
            Layout.preferredWidth: 40
            Layout.rightMargin: 12
        }
    }
}
