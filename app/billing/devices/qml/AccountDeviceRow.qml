// A signed-in device: icon, title and platform, and at the end either the
// this-device label or a Remove text button; a rule below.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Item {
    id: deviceRow

    // {deviceId, name, platform, current} of DevicesPanelState.devices.
    property var device: ({})
    property string thisDeviceLabel
    property string removeLabel
    // The Remove button's accessible name, %1 the row's title.
    property string removeNameTemplate: "%1"
    property string unnamedLabel
    property bool removable: false
    readonly property string title: device.name ? device.name : unnamedLabel

    signal removeRequested()

    objectName: "deviceRow_" + (device.deviceId || "")
    implicitHeight: Math.max(row.implicitHeight, 40) + 17

    RowLayout {
        id: row
        y: 8
        width: deviceRow.width
        spacing: ThemeSizes.spaceM

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            name: "devices"
            size: 22
            color: deviceRow.device.current ? ThemePalette.primary
                                            : ThemePalette.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.space3xs

            PlainLabel {
                objectName: "deviceTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: deviceRow.title
                font.pixelSize: ThemeSizes.typeBody
                font.weight: Font.DemiBold
                color: ThemePalette.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            PlainLabel {
                objectName: "deviceSubtitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                visible: text !== ""
                text: deviceRow.device.platform || ""
                font.pixelSize: ThemeSizes.typeCaption
                color: ThemePalette.onSurfaceVariant
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        PlainLabel {
            objectName: "thisDeviceLabel"
            visible: !deviceRow.removable
            text: deviceRow.thisDeviceLabel
            font.pixelSize: ThemeSizes.typeBodyS
            font.weight: Font.Medium
            color: ThemePalette.primary
        }
        ActionButton {
            objectName: "deviceRemove_" + (deviceRow.device.deviceId || "")
            visible: deviceRow.removable
            kind: "text"
            small: true
            text: deviceRow.removeLabel
            Accessible.name: deviceRow.removeNameTemplate.arg(deviceRow.title)
            // The row's platform, which a sighted user reads under its title.
            Accessible.description: deviceRow.device.platform || ""
            onClicked: deviceRow.removeRequested()
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: ThemeSizes.veilXs
    }
}
