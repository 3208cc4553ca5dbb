// The payment sheet while a payment runs: a spinner round the card icon and
// what is being paid how.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

PaymentStepPane {
    id: step
    objectName: "loading"
    index: 2
    topPadding: ThemeSizes.spaceS

    Item {
        width: parent.width
        height: 80
        Spinner {
            anchors.centerIn: parent
            size: 76
            running: step.current
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: "card"
            size: 32
            color: BillingPalette.card
        }
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: BillingTexts.processingPayment
        font.pixelSize: ThemeSizes.typeTitleL
        font.bold: true
        color: ThemePalette.onSurface
        wrapMode: Text.Wrap
    }
    PaymentStepText {
        width: step.width
        objectName: "paymentLoadingLine"
        horizontalAlignment: Text.AlignHCenter
        text: step.sheet.view.loadingLine
    }
    PaymentStepText {
        width: step.width
        visible: step.sheet.view.preparingInvoiceShown
        horizontalAlignment: Text.AlignHCenter
        text: BillingTexts.preparingInvoice
    }
}
