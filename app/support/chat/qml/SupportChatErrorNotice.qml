// The chat's failure: an icon in the accent colour and the wrapped text on a
// red-tinted panel, spoken to a screen reader as it shows or changes.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: notice

    property string text

    objectName: "supportChatError"
    implicitHeight: row.implicitHeight + 24
    radius: ThemeSizes.radiusXl
    color: ThemePalette.errorContainer

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: ThemeSizes.spaceL
        spacing: ThemeSizes.spaceM

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            name: "warning"
            size: 20
            color: ThemePalette.seed
        }

        PlainLabel {
            objectName: "supportChatErrorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: notice.text.trim()
            wrapMode: Text.Wrap
            font.pixelSize: ThemeSizes.typeBody
            color: ThemePalette.onErrorContainer
        }
    }

    Announcer {
        text: notice.text.trim()
    }
}
