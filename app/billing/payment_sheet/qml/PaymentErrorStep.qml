// The payment sheet after a failed payment: the failure (spoken as the step
// shows), Try again and Close.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

PaymentStepPane {
    id: step
    objectName: "payment-error-step"
    index: 4
    topPadding: ThemeSizes.spaceS

    PaymentStepIcon {
        glyph: "error"
        tint: ThemePalette.danger
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: BillingTexts.paymentError
        font.pixelSize: ThemeSizes.typeHeadlineS
        font.bold: true
        color: ThemePalette.onSurface
        wrapMode: Text.Wrap
    }
    PaymentStepText {
        width: step.width
        objectName: "paymentErrorText"
        horizontalAlignment: Text.AlignHCenter
        text: step.sheet.view.errorText

        // The refusal is spoken as the step shows.
        Announcer {
            objectName: "paymentErrorAnnouncer"
            active: step.current
            text: parent.text
        }
    }
    Row {
        width: parent.width
        spacing: ThemeSizes.spaceL
        ActionButton {
            objectName: "paymentTryAgain"
            width: (parent.width - parent.spacing) / 2
            kind: "tonal"
            text: BillingTexts.tryAgain
            onClicked: step.sheet.tryAgain()
        }
        ActionButton {
            objectName: "paymentErrorClose"
            width: (parent.width - parent.spacing) / 2
            text: BillingTexts.close
            onClicked: step.sheet.close()
        }
    }
}
