// One traffic package tile: the name and the gigabytes (with the gift) on
// the start side; the price and a Buy button, enabled only while the package
// is for sale, on the end side.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: tile

    // {index, name, amountLine, priceText, enabled}
    property var offer: ({})
    property string buyLabel

    signal buy(int index)

    implicitHeight: content.implicitHeight + 24
    radius: 14
    color: ThemePalette.surfaceContainerHigh
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 12
        spacing: 10

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: tile.offer.name
                font.pixelSize: 15
                font.weight: Font.ExtraBold
                color: ThemePalette.onSurface
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            Label {
                objectName: "trafficOfferAmount"
                Layout.fillWidth: true
                text: tile.offer.amountLine
                font.pixelSize: 12
                color: ThemePalette.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: 5
            Label {
                Layout.alignment: Qt.AlignRight
                text: tile.offer.priceText
                font.pixelSize: 15
                font.weight: Font.Black
                color: ThemePalette.onSurface
            }
            ActionButton {
                objectName: "trafficOfferBuy_" + tile.offer.index
                Layout.alignment: Qt.AlignRight
                Layout.preferredWidth: Math.max(82, implicitWidth)
                implicitHeight: 34
                horizontalPadding: 14
                small: true
                cornerRadius: 10
                text: tile.buyLabel
                Accessible.name: tile.offer.buyName || tile.buyLabel
                enabled: tile.offer.enabled === true
                onClicked: tile.buy(tile.offer.index)
            }
        }
    }
}
