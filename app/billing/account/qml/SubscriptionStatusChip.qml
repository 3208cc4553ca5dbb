// A pill with an icon and the subscription's status in the status colour.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Rectangle {
    id: chip

    property bool active: false
    property string activeText
    property string inactiveText

    readonly property color tone: active ? ThemePalette.success : BillingPalette.statusInactive

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.18)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: ThemeSizes.spaceXs

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.active ? "check" : "info"
            size: 14
            color: chip.tone
        }
        PlainLabel {
            objectName: "statusChipText"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.active ? chip.activeText : chip.inactiveText
            font.pixelSize: ThemeSizes.typeCaption
            font.weight: Font.Black
            color: chip.tone
        }
    }
}
