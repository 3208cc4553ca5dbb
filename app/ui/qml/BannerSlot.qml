// The banner slot at the top of the gate's area: one banner at a time
// (style, icon, text, hide button); it takes no space while hidden. A screen
// reader hears each banner as it appears.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: slot

    property QuickUiHost host

    readonly property bool shown: host !== null && host.bannerVisible
    objectName: "bannerSlot"
    visible: shown
    implicitHeight: shown ? Math.max(56, row.implicitHeight + 20) : 0
    color: !host ? "transparent"
         : host.bannerStyle === "warning" ? ThemePalette.warningContainer
         : host.bannerStyle === "error" ? ThemePalette.errorContainer
         : ThemePalette.surfaceContainerHigh

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: ThemeSizes.space2xl
        anchors.rightMargin: ThemeSizes.spaceS
        spacing: ThemeSizes.spaceL

        SymbolIcon {
            name: slot.host ? slot.host.bannerIcon : ""
            visible: name !== ""
            size: 22
            color: ThemePalette.onSurface
        }

        PlainLabel {
            objectName: "bannerText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: slot.host ? slot.host.bannerText : ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: ThemePalette.onSurface
            font.pixelSize: ThemeSizes.typeBody
        }

        ActionButton {
            objectName: "bannerHideButton"
            kind: "text"
            small: true
            visible: slot.host !== null && slot.host.bannerHideButton
            text: slot.host && slot.host.bannerHideLabel !== "" ? slot.host.bannerHideLabel : "OK"
            contentColor: ThemePalette.onSurface
            onClicked: slot.host.bannerHideClicked()
        }
    }

    Announcer {
        text: slot.shown ? slot.host.bannerText : ""
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: ThemePalette.seed
    }
}
