// An extra seat: the icon of its state (amber in its grace period), its status
// text and, when it can still be canceled, a text button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Item {
    id: seatRow

    // {seatId, status, kind, cancelable} of DevicesPanelState.seats.
    property var seat: ({})
    property string cancelLabel
    // The Cancel button's accessible name, which names the seat.
    property string cancelName: cancelLabel
    property string statusText
    property bool cancelable: false

    signal cancelRequested()

    objectName: "extraSeatRow_" + (seat.seatId || "")
    implicitHeight: Math.max(row.implicitHeight, 40) + 8

    RowLayout {
        id: row
        y: 4
        width: seatRow.width
        spacing: ThemeSizes.spaceM

        SymbolIcon {
            objectName: "extraSeatIcon"
            name: seatRow.seat.kind === "grace" ? "warning" : seatRow.seat.kind === "canceled" ? "timer" : "autorenew"
            size: 20
            color: seatRow.seat.kind === "grace" ? BillingPalette.amber
                                                 : ThemePalette.onSurfaceVariant
        }
        PlainLabel {
            objectName: "extraSeatStatus"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: seatRow.statusText
            font.pixelSize: ThemeSizes.typeBody
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
        }
        ActionButton {
            objectName: "extraSeatCancel_" + (seatRow.seat.seatId || "")
            visible: seatRow.cancelable
            kind: "text"
            small: true
            text: seatRow.cancelLabel
            Accessible.name: seatRow.cancelName
            onClicked: seatRow.cancelRequested()
        }
    }
}
