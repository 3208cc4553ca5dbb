// An information or error line: a symbol and a wrapping text on a tinted band,
// announced to a screen reader as it shows or changes.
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
    radius: ThemeSizes.radiusL
    color: error ? ThemePalette.errorContainer : ThemePalette.surfaceContainerHigh

    RowLayout {
        id: row
        x: 14
        y: 10
        width: parent.width - 28
        spacing: ThemeSizes.spaceM

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            name: line.error ? "warning" : "info"
            size: 20
            color: line.error ? ThemePalette.onErrorContainer : ThemePalette.primary
        }
        PlainLabel {
            objectName: "statusLineText"
            // A status line, spoken by its Announcer as it shows: as a label a
            // screen reader would also read it out with the page it lies in.
            readonly property int accessibleRole: Accessible.StatusBar
            Accessible.role: Accessible.StatusBar
            Layout.fillWidth: true
            text: line.text
            wrapMode: Text.Wrap
            font.pixelSize: ThemeSizes.typeBody
            color: line.error ? ThemePalette.onErrorContainer : ThemePalette.onSurface
            horizontalAlignment: Text.AlignLeft
        }
    }

    Announcer {
        text: line.text
    }
}
