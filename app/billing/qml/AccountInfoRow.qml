// One statistics row: an icon, the label taking the free width and the
// value at the end; a thin divider below on request.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

ColumnLayout {
    id: row

    property string icon
    property string label
    property string value
    property bool divider: false
    // Room at the end, to line up with rows that end in a copy button.
    property bool trailingGap: false

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        spacing: 10

        SymbolIcon {
            name: row.icon
            size: 20
            color: ThemePalette.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: row.label
            font.pixelSize: 14
            color: ThemePalette.onSurfaceVariant
            elide: Text.ElideRight
        }
        Label {
            objectName: "infoValue"
            Layout.maximumWidth: row.width * 0.6
            text: row.value
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
        Item {
            visible: row.trailingGap
            implicitWidth: 44
        }
    }

    Rectangle {
        visible: row.divider
        Layout.fillWidth: true
        implicitHeight: 1
        color: Qt.rgba(1, 1, 1, 0.08)
    }
}
