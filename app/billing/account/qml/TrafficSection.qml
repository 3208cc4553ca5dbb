// The account screen's mobile-traffic section: the quota's status in its
// accent colour, the bar, the available and used amounts, the billing note,
// the auto top-up switch and the packages for sale. It shows only what the
// screen's `traffic` view holds.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

ColumnLayout {
    id: section

    required property AccountScreenState screen
    readonly property var view: screen.traffic
    readonly property color accent: BillingPalette.trafficAccent(view.state)

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        spacing: ThemeSizes.spaceL

        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: ThemeSizes.radiusXl
            color: Qt.rgba(section.accent.r, section.accent.g, section.accent.b, 0.22)
            SymbolIcon {
                anchors.centerIn: parent
                name: "data_usage"
                size: 22
                color: section.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.space3xs
            Label {
                Layout.fillWidth: true
                text: BillingTexts.traffic.title
                font.pixelSize: ThemeSizes.typeHeadlineS
                font.weight: Font.ExtraBold
                color: ThemePalette.onSurface
                wrapMode: Text.Wrap
            }
            PlainLabel {
                objectName: "trafficStatus"
                Layout.fillWidth: true
                text: section.view.statusText
                font.pixelSize: ThemeSizes.typeBodyS
                font.weight: Font.ExtraBold
                color: section.accent
                wrapMode: Text.Wrap
            }
        }
    }

    Rectangle {
        objectName: "trafficBar"
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.space2xl
        implicitHeight: 8
        radius: ThemeSizes.radius2xs
        color: ThemeSizes.veilS
        Rectangle {
            objectName: "trafficBarFill"
            // The bar fills from the start side in either direction.
            x: section.LayoutMirroring.enabled ? parent.width - width : 0
            width: parent.width * Math.max(0, Math.min(1, section.view.remainingFraction))
            height: parent.height
            radius: ThemeSizes.radius2xs
            color: section.accent
            visible: width > 0
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.spaceL
        spacing: ThemeSizes.spaceM
        TrafficStatCell {
            objectName: "trafficAvailable"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: BillingTexts.traffic.available
            value: section.view.availableText
        }
        TrafficStatCell {
            objectName: "trafficUsed"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: BillingTexts.traffic.used
            value: section.view.usedText
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.spaceL
        implicitHeight: noteText.implicitHeight + 24
        radius: ThemeSizes.radiusXl
        color: "transparent"
        border.width: 1
        border.color: ThemeSizes.veilM
        Label {
            id: noteText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: ThemeSizes.spaceL
            text: BillingTexts.traffic.note
            font.pixelSize: ThemeSizes.typeCaption
            font.weight: Font.DemiBold
            lineHeight: 1.35
            color: ThemePalette.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    AutoRenewRow {
        objectName: "trafficAutoTopUpRow"
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.spaceXl
        value: section.view.autoTopUpEnabled
        busy: section.screen.trafficBusy
        loaded: true
        title: BillingTexts.traffic.autoTopUpTitle
        enabledText: BillingTexts.traffic.autoTopUpOn
        disabledText: BillingTexts.traffic.autoTopUpOff
        onChanged: wanted => section.screen.setTrafficAutoTopUp(wanted)
    }

    Label {
        objectName: "trafficPackagesHeading"
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.space3xl
        visible: section.view.offers.length > 0
        text: BillingTexts.traffic.packagesHeading
        font.pixelSize: ThemeSizes.typeTitleS
        font.weight: Font.ExtraBold
        color: ThemePalette.onSurface
        wrapMode: Text.Wrap
    }

    Repeater {
        model: section.view.offers
        delegate: TrafficPackageOffer {
            required property var modelData
            Layout.fillWidth: true
            Layout.topMargin: modelData.index === 0 ? 10 : 8
            offer: modelData
            buyLabel: BillingTexts.traffic.buy
            onBuy: index => section.screen.buyPackage(index)
        }
    }
}
