// The settings screen's devices panel: signed-in devices against the limit,
// the extra seats and the actions on them. Its two ways out open the account
// screen (top-up, Telegram linking); the settings screen connects them.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

DevicesPanelFrame {
    id: panel

    readonly property alias panelState: devices
    property bool firstFrameDone: false

    signal openTopUp()
    signal linkTelegram()

    DevicesPanelState {
        id: devices
        onOpenTopUpRequested: panel.openTopUp()
        onLinkTelegramRequested: panel.linkTelegram()
    }
    Component.onDestruction: devices.dispose()

    // The device refresh waits for the panel's first frame on screen.
    Connections {
        target: panel.Window.window
        enabled: !panel.firstFrameDone
        function onFrameSwapped() {
            panel.firstFrameDone = true
            devices.refreshOnFirstFrame()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: ThemeSizes.spaceL

        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: ThemeSizes.radiusL
            color: ThemePalette.primaryContainer

            SymbolIcon {
                anchors.centerIn: parent
                name: "devices"
                size: 22
                color: ThemePalette.onPrimaryContainer
            }
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: BillingTexts.devicesTitle
            font.pixelSize: ThemeSizes.typeTitle
            font.weight: Font.Bold
            color: ThemePalette.onSurface
            elide: Text.ElideRight
        }
        PlainLabel {
            objectName: "devicesCount"
            text: devices.countText
            font.pixelSize: ThemeSizes.typeTitle
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
        }
    }

    PlainLabel {
        objectName: "devicesIntro"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: devices.introText
        font.pixelSize: ThemeSizes.typeBody
        color: ThemePalette.onSurfaceVariant
        wrapMode: Text.Wrap
        lineHeight: 1.15
    }

    DeviceSeatStatTile {
        objectName: "devicesUsedSeats"
        Layout.fillWidth: true
        icon: "person"
        label: BillingTexts.usedSeats
        value: devices.countText
    }

    DeviceSeatWarningNote {
        objectName: "devicesBalanceWarning"
        Layout.fillWidth: true
        visible: devices.balanceAttention
        text: BillingTexts.seatBalanceAttention
    }

    Repeater {
        model: devices.seats
        delegate: ExtraDeviceSeatRow {
            id: seatDelegate
            required property var modelData
            Layout.fillWidth: true
            seat: seatDelegate.modelData
            cancelLabel: BillingTexts.cancelSeat
            cancelName: BillingTexts.cancelNamedSeat.arg(statusText)
            statusText: seatDelegate.modelData.status
            cancelable: seatDelegate.modelData.cancelable
            onCancelRequested: devices.cancelSeat(seatDelegate.modelData.seatId)
        }
    }

    Repeater {
        model: devices.devices
        delegate: AccountDeviceRow {
            id: deviceDelegate
            required property var modelData
            Layout.fillWidth: true
            device: deviceDelegate.modelData
            thisDeviceLabel: BillingTexts.thisDevice
            removeLabel: BillingTexts.removeDevice
            removeNameTemplate: BillingTexts.removeNamedDevice
            unnamedLabel: BillingTexts.unknownDevice
            removable: !deviceDelegate.modelData.current
            onRemoveRequested: devices.remove(deviceDelegate.modelData.deviceId)
        }
    }

    ExtraSeatLockedNote {
        Layout.fillWidth: true
        visible: devices.seatsUnavailable
        text: BillingTexts.seatsLocked
    }

    ActionButton {
        objectName: "addDeviceSeatButton"
        Layout.fillWidth: true
        visible: !devices.seatsUnavailable
        text: BillingTexts.addDeviceSeat
        glyph: "devices"
        busy: devices.busy
        enabled: !devices.busy
        onClicked: devices.addSeat()
    }
}
