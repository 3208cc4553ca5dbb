// One row of the security section: a title, a subtitle, an optional action
// button (key "security_<title>_button") and optional content below.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

SectionCard {
    id: row

    property string title
    // The English title the button's key is made of.
    property string keyName
    property string subtitle
    property string glyph
    property string actionText
    // The button's accessible name, when its text alone does not say what it acts on.
    property string actionName: actionText
    property bool actionEnabled: true
    property bool actionBusy: false
    default property alias content: extra.data
    signal actionClicked()

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: row.width - 32
        spacing: ThemeSizes.spaceL

        RowLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceL

            SymbolIcon {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 24
                implicitHeight: 24
                name: row.glyph
                color: ThemePalette.primary
                size: 24
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: ThemeSizes.space2xs

                PlainLabel {
                    Layout.fillWidth: true
                    text: row.title
                    font.pixelSize: ThemeSizes.typeTitleS
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    color: ThemePalette.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
                PlainLabel {
                    objectName: "security_" + row.keyName + "_subtitle"
                    Layout.fillWidth: true
                    text: row.subtitle
                    font.pixelSize: ThemeSizes.typeBodyS
                    wrapMode: Text.Wrap
                    color: ThemePalette.onSurfaceVariant
                    horizontalAlignment: Text.AlignLeft
                }
            }
            ActionButton {
                objectName: "security_" + row.keyName + "_button"
                visible: row.actionText !== ""
                Layout.alignment: Qt.AlignVCenter
                kind: "tonal"
                small: true
                text: row.actionText
                Accessible.name: row.actionName
                enabled: row.actionEnabled
                busy: row.actionBusy
                onClicked: row.actionClicked()
            }
        }

        ColumnLayout {
            id: extra
            Layout.fillWidth: true
            visible: children.length > 0
            spacing: ThemeSizes.spaceL
        }
    }
}
