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
    radius: ThemeSizes.radiusXl
    color: ThemePalette.surfaceContainerHigh
    border.width: 1
    border.color: ThemeSizes.veilXs

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: ThemeSizes.spaceL
        spacing: ThemeSizes.spaceM

        ColumnLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.space2xs
            PlainLabel {
                Layout.fillWidth: true
                text: tile.offer.name
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.ExtraBold
                color: ThemePalette.onSurface
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            PlainLabel {
                objectName: "trafficOfferAmount"
                Layout.fillWidth: true
                text: tile.offer.amountLine
                font.pixelSize: ThemeSizes.typeCaption
                color: ThemePalette.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: 5
            PlainLabel {
                Layout.alignment: Qt.AlignRight
                text: tile.offer.priceText
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.Black
                color: ThemePalette.onSurface
            }
            ActionButton {
                objectName: "trafficOfferBuy_" + tile.offer.index
                Layout.alignment: Qt.AlignRight
                Layout.preferredWidth: Math.max(82, implicitWidth)
                implicitHeight: 34
                horizontalPadding: ThemeSizes.spaceXl
                small: true
                cornerRadius: ThemeSizes.radiusM
                text: tile.buyLabel
                Accessible.name: tile.offer.buyName || tile.buyLabel
                enabled: tile.offer.enabled === true
                onClicked: tile.buy(tile.offer.index)
            }
        }
    }
}
