// The payment controller's last error, on a red-tinted box, spoken as it
// shows or changes; nothing (and no room) while there is none.
import QtQuick
import QtQuick.Controls
import Tavin.Billing
import Tavin.Ui

Rectangle {
    id: notice
    objectName: "paymentErrorNotice"

    // The payment controller's error text.
    property string text

    visible: text !== ""
    implicitHeight: visible ? message.implicitHeight + 24 : 0
    radius: ThemeSizes.radiusL
    color: BillingPalette.noticeFill

    PlainLabel {
        id: message
        objectName: "paymentErrorText"
        x: 12
        y: 12
        width: notice.width - 24
        text: notice.text
        wrapMode: Text.Wrap
        font.pixelSize: ThemeSizes.typeBody
        color: BillingPalette.noticeText
        horizontalAlignment: Text.AlignLeft
    }

    Announcer {
        text: notice.text
    }
}
