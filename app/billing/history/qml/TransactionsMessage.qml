// An icon above a centred text: the history's empty or failed state, spoken
// as it shows or changes.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

ColumnLayout {
    id: message

    property string glyph
    property string text

    spacing: ThemeSizes.spaceL

    SymbolIcon {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 40
        implicitHeight: 40
        size: 40
        name: message.glyph
        color: ThemePalette.onSurfaceVariant
    }
    PlainLabel {
        objectName: "transactionsMessageText"
        Layout.fillWidth: true
        text: message.text
        font.pixelSize: ThemeSizes.typeBodyL
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: ThemePalette.onSurfaceVariant

        Announcer {
            text: message.text
        }
    }
}
