// The payment sheet's header: the step's title and, except while a payment
// is processed, a close button.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Item {
    id: header

    property string title
    property bool closable: true

    signal closeRequested()

    implicitHeight: Math.max(titleLabel.implicitHeight, 48)

    PlainLabel {
        id: titleLabel
        objectName: "paymentSheetTitle"
        anchors.left: parent.left
        anchors.right: closeButton.visible ? closeButton.left : parent.right
        anchors.rightMargin: ThemeSizes.spaceS
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        text: header.title
        font.pixelSize: ThemeSizes.typeHeadline
        font.bold: true
        color: ThemePalette.onSurface
        wrapMode: Text.Wrap
    }

    IconButton {
        id: closeButton
        objectName: "paymentSheetClose"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: header.closable
        glyph: "close"
        // Named apart from the error step's Close button.
        tooltip: BillingTexts.closePayment
        onClicked: header.closeRequested()
    }
}
