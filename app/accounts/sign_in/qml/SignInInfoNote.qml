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
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.05)
    border.color: Qt.rgba(1, 1, 1, 0.10)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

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
            font.pixelSize: 13
            color: ThemePalette.onSurfaceVariant
        }
    }
}
