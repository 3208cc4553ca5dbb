// The payment sheet after a payment: done or pending, with the deposit's
// payment link and the launcher's failure to open it.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

PaymentStepPane {
    id: step
    objectName: "success"
    index: 3
    topPadding: ThemeSizes.spaceS

    PaymentStepIcon {
        objectName: step.sheet.view.successPending ? "paymentPendingIcon" : "paymentDoneIcon"
        glyph: step.sheet.view.successPending ? "timer" : "check"
        tint: step.sheet.view.successPending ? BillingPalette.card : ThemePalette.success
    }
    PlainLabel {
        objectName: "paymentSuccessTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: step.sheet.view.successTitle
        font.pixelSize: ThemeSizes.typeHeadlineS
        font.bold: true
        color: ThemePalette.onSurface
        wrapMode: Text.Wrap
    }
    PaymentStepText {
        width: step.width
        objectName: "paymentSuccessText"
        horizontalAlignment: Text.AlignHCenter
        text: step.sheet.view.successText
    }
    PaymentLinkCard {
        visible: step.sheet.view.linkUrl !== ""
        width: parent.width
        url: step.sheet.view.linkUrl
        host: step.sheet.view.linkHost
        onClicked: step.sheet.tapPaymentLink()
    }
    // The launcher's failure, as the other links show theirs.
    Label {
        id: linkError
        objectName: "paymentLinkError"
        visible: step.sheet.view.linkError !== ""
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        text: step.sheet.view.linkError
        font.pixelSize: ThemeSizes.typeBodyS
        color: ThemePalette.danger
        wrapMode: Text.Wrap

        Announcer {
            active: step.current
            text: linkError.text
        }
    }
    ActionButton {
        objectName: "paymentDone"
        width: parent.width
        text: BillingTexts.done
        onClicked: step.sheet.close()
    }
}
