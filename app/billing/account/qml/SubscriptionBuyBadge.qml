// The header's "Buy" pill: a blue-indigo-violet fill under a moving light band.
import QtQuick
import Tavin.Ui
import Tavin.Billing

Item {
    id: badge

    property string label

    signal tap()

    implicitWidth: button.implicitWidth
    implicitHeight: 28

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: BillingPalette.blueStart }
            GradientStop { position: 0.5; color: BillingPalette.indigo }
            GradientStop { position: 1; color: BillingPalette.violetStart }
        }

        SweepBand {
            objectName: "buyBadgeGlow"
            anchors.fill: parent
            period: 2000
            peakOpacity: 0.25
            radius: fill.radius
        }
    }

    ActionButton {
        id: button
        objectName: "subscriptionBuyBadge"
        anchors.fill: parent
        implicitHeight: 28
        horizontalPadding: ThemeSizes.spaceXl
        kind: "text"
        pill: true
        small: true
        fontSize: ThemeSizes.typeCaptionS
        fontWeight: Font.DemiBold
        contentColor: "white"
        text: badge.label
        onClicked: badge.tap()
    }
}
