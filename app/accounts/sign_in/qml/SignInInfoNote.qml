// A short note on the sign-in card.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: note

    property string text

    implicitHeight: row.implicitHeight + 20
    radius: ThemeSizes.radiusL
    color: ThemeSizes.veil2xs
    border.color: ThemeSizes.veilS

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: ThemeSizes.spaceM
        spacing: ThemeSizes.spaceM

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            name: "info"
            size: 18
            color: ThemePalette.primary
        }

        PlainLabel {
            Layout.fillWidth: true
            text: note.text
            wrapMode: Text.Wrap
            font.pixelSize: ThemeSizes.typeBodyS
            color: ThemePalette.onSurfaceVariant
        }
    }
}
