// The account screen's subscription section: status, plan, price, expiry,
// and while active the auto-renewal switch and the renew button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

ColumnLayout {
    id: section

    property AccountScreenState screen: null
    readonly property bool active: screen !== null && screen.subscriptionActive

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        spacing: ThemeSizes.spaceS

        Label {
            Layout.fillWidth: true
            text: BillingTexts.sectionTitle
            font.pixelSize: ThemeSizes.typeHeadlineS
            font.weight: Font.Bold
            color: ThemePalette.onSurface
            elide: Text.ElideRight
        }
        SubscriptionStatusChip {
            objectName: "subscriptionStatusChip"
            active: section.active
            activeText: BillingTexts.active
            inactiveText: BillingTexts.inactive
        }
    }

    Item { implicitHeight: 12 }

    AccountInfoRow {
        objectName: "subscriptionPlanRow"
        Layout.fillWidth: true
        icon: "shield"
        label: BillingTexts.plan
        value: section.screen ? section.screen.planText : ""
        divider: true
    }
    AccountInfoRow {
        objectName: "subscriptionPriceRow"
        Layout.fillWidth: true
        icon: "tune"
        label: BillingTexts.price
        value: section.screen ? section.screen.priceText : ""
        divider: true
    }
    AccountInfoRow {
        objectName: "subscriptionExpiryRow"
        Layout.fillWidth: true
        icon: "timer"
        label: BillingTexts.validUntil
        value: section.screen ? section.screen.validUntilText : ""
    }

    Item {
        visible: section.active
        implicitHeight: 12
    }
    AutoRenewRow {
        objectName: "autoRenewRow"
        Layout.fillWidth: true
        visible: section.active
        title: BillingTexts.autoRenewal
        loadingText: BillingTexts.loadingStatus
        enabledText: BillingTexts.renewsAutomatically
        disabledText: BillingTexts.manualRenewal
        value: section.screen !== null && section.screen.autoRenewEnabled
        loaded: section.screen !== null && section.screen.autoRenewKnown
        busy: section.screen !== null && section.screen.autoRenewBusy
        onChanged: function (value) { section.screen.setAutoRenew(value) }
    }
    Item {
        visible: section.active
        implicitHeight: 16
    }
    ActionButton {
        objectName: "renewSubscriptionButton"
        Layout.fillWidth: true
        visible: section.active
        implicitHeight: 50
        accent: BillingPalette.renew
        cornerRadius: ThemeSizes.radiusXl
        fontWeight: Font.Bold
        text: BillingTexts.renewSubscription
        onClicked: section.screen.choosePlan()
    }
}
