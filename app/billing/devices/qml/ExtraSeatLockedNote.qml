// Extra seats cannot be bought (the trial plan): a red icon and a bold line,
// spoken as it shows.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: note

    property string text

    objectName: "profile_devices_extra_seat_locked"
    implicitHeight: row.implicitHeight + 24
    radius: ThemeSizes.radiusL
    color: ThemePalette.surfaceContainerHigh
    border.color: Qt.rgba(ThemePalette.danger.r, ThemePalette.danger.g, ThemePalette.danger.b, 0.4)

    RowLayout {
        id: row
        x: 12
        y: 12
        width: note.width - 24
        spacing: ThemeSizes.spaceM

        SymbolIcon {
            name: "error"
            size: 20
            color: ThemePalette.danger
        }
        PlainLabel {
            objectName: "seatLockedText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: note.text
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.Bold
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
        }
    }

    Announcer {
        text: note.text
    }
}
