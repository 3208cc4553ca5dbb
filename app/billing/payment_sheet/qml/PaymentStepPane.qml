// One step's content in the payment sheet: shown (and usable) while it is
// the sheet's current step; it fades in and out over 220 ms.
import QtQuick
import Tavin.Ui
import Tavin.Billing

Column {
    id: pane

    property PaymentSheetState sheet
    property int index
    readonly property bool current: pane.sheet.step === pane.index

    spacing: ThemeSizes.spaceL
    opacity: current ? 1 : 0
    visible: opacity > 0
    enabled: current
    Behavior on opacity {
        NumberAnimation {
            duration: 220
            easing.type: pane.current ? Easing.OutCubic : Easing.InCubic
        }
    }
}
