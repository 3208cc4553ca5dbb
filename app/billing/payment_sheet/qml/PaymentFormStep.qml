// The payment sheet's form: back to the methods, the amount (typed, a preset
// chip, or fixed), the crypto currency, the Stars notice and the submit button.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

PaymentStepPane {
    id: step
    objectName: "form"
    index: 1

    ActionButton {
        objectName: "paymentBack"
        // At the start of the reading direction (anchors mirror in Arabic).
        anchors.left: parent.left
        kind: "text"
        small: true
        text: BillingTexts.sheetBack
        // The arrow is drawn, not read.
        Accessible.name: BillingTexts.back
        onClicked: step.sheet.back()
    }

    PlainLabel {
        objectName: "paymentFormLabel"
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        text: step.sheet.view.formLabel
        font.pixelSize: ThemeSizes.typeBody
        font.weight: Font.Medium
        color: ThemePalette.onSurface
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "paymentFixedAmount"
        visible: step.sheet.view.fixedAmount
        width: parent.width
        height: 52
        radius: ThemeSizes.radiusL
        color: ThemePalette.surfaceContainerHigh
        PlainLabel {
            anchors.fill: parent
            anchors.leftMargin: ThemeSizes.space2xl
            anchors.rightMargin: ThemeSizes.space2xl
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            text: step.sheet.view.fixedAmountText
            font.pixelSize: ThemeSizes.typeTitleL
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
        }
    }

    TextField {
        id: amountInput
        objectName: "paymentAmountField"
        Accessible.name: BillingTexts.enterAmount
        visible: !step.sheet.view.fixedAmount
        width: parent.width
        text: step.sheet.amountField
        placeholderText: BillingTexts.enterAmount
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        font.pixelSize: ThemeSizes.typeTitleL
        color: ThemePalette.onSurface
        placeholderTextColor: ThemeSizes.ink3xs
        horizontalAlignment: Text.AlignLeft
        leftPadding: ThemeSizes.space2xl
        rightPadding: ThemeSizes.space2xl
        onTextEdited: step.sheet.amountField = text
        Keys.onReturnPressed: if (step.sheet.view.submitEnabled) step.sheet.tapSubmit()
        background: FieldFrame {
            field: amountInput
            implicitHeight: 52
        }
    }

    Flow {
        visible: !step.sheet.view.fixedAmount
        width: parent.width
        spacing: ThemeSizes.spaceS
        // By position, so a choice that changes the view keeps the chips
        // (and the keyboard focus on the one just chosen).
        Repeater {
            model: step.sheet.view.presets.length
            delegate: AmountPresetChip {
                required property int index
                readonly property var preset: step.sheet.view.presets[index]
                amount: preset ? preset.amount : 0
                text: preset ? preset.label : ""
                selected: preset ? preset.selected : false
                onClicked: step.sheet.choosePreset(amount)
            }
        }
    }

    Label {
        visible: step.sheet.view.cryptoShown
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        text: BillingTexts.paymentCurrency
        font.pixelSize: ThemeSizes.typeBody
        font.weight: Font.Medium
        color: ThemePalette.onSurface
    }

    Flow {
        id: currencyFlow
        visible: step.sheet.view.cryptoShown
        width: parent.width
        spacing: ThemeSizes.spaceS
        readonly property real chipWidth: width >= 220 ? (width - 8) / 2 : width
        Repeater {
            model: step.sheet.view.cryptoChips.length
            delegate: CryptoCurrencyChip {
                required property int index
                readonly property var chip: step.sheet.view.cryptoChips[index]
                width: currencyFlow.chipWidth
                code: chip ? chip.code : ""
                selected: chip ? chip.selected : false
                onClicked: step.sheet.chooseCryptoCurrency(code)
            }
        }
    }

    Rectangle {
        objectName: "starsNotice"
        visible: step.sheet.view.starsNoticeShown
        width: parent.width
        height: noticeText.implicitHeight + 24
        radius: ThemeSizes.radiusL
        color: Qt.rgba(BillingPalette.stars.r, BillingPalette.stars.g, BillingPalette.stars.b, 0.14)
        border.width: 1
        border.color: Qt.rgba(BillingPalette.stars.r, BillingPalette.stars.g, BillingPalette.stars.b, 0.4)
        Label {
            id: noticeText
            anchors.fill: parent
            anchors.margins: ThemeSizes.spaceL
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: BillingTexts.starsNotice
            font.pixelSize: ThemeSizes.typeBodyS
            color: ThemePalette.onSurface
        }

        Announcer {
            active: step.current
            text: noticeText.text
        }
    }

    ActionButton {
        objectName: "paymentSubmit"
        width: parent.width
        height: Math.max(48, implicitHeight)
        text: step.sheet.view.submitLabel
        enabled: step.sheet.view.submitEnabled
        onClicked: step.sheet.tapSubmit()
    }
}
