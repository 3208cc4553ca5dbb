// A small pill of the sign-in header: an icon and a short text.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Rectangle {
    id: chip

    property string glyph
    property string text

    implicitHeight: 30
    implicitWidth: row.implicitWidth + 22
    radius: 15
    color: ThemeSizes.veilXs
    border.color: ThemeSizes.veilM

    Row {
        id: row
        anchors.centerIn: parent
        spacing: ThemeSizes.spaceXs

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.glyph === "shield"
            name: "shield"
            size: 16
            color: ThemePalette.primary
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.glyph !== "shield"
            width: 16
            height: 16
            name: chip.glyph
            color: ThemePalette.primary
        }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font.pixelSize: ThemeSizes.typeCaption
            font.weight: Font.Medium
            color: ThemePalette.onSurface
        }
    }
}
