// An information or error line: a symbol and a wrapping text on a tinted band.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: line

    property string text
    property bool error: false

    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: error ? ThemePalette.errorContainer : ThemePalette.surfaceContainerHigh

    RowLayout {
        id: row
        x: 14
        y: 10
        width: parent.width - 28
        spacing: 10

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            name: line.error ? "warning" : "info"
            size: 20
            color: line.error ? ThemePalette.onErrorContainer : ThemePalette.primary
        }
        PlainLabel {
            objectName: "statusLineText"
            Layout.fillWidth: true
            text: line.text
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: line.error ? ThemePalette.onErrorContainer : ThemePalette.onSurface
            horizontalAlignment: Text.AlignLeft
        }
    }
}
