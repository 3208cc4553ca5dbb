// One contact: an icon for its kind, the label and the value (or the link),
// Copy and Open; a tap anywhere else opens it too.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

AbstractButton {
    id: card

    property var contact: ({})

    signal open()
    signal copy(string text)

    readonly property string kind: String(contact.kind || "").toLowerCase()
    readonly property string shownValue: contact.value ? String(contact.value) : String(contact.url || "")

    objectName: "supportContactCard"
    implicitHeight: Math.max(64, row.implicitHeight + 20)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: String(contact.label || "")
    onClicked: card.open()
    Keys.onReturnPressed: card.open()
    Keys.onEnterPressed: card.open()

    background: Rectangle {
        radius: 14
        color: card.hovered ? ThemePalette.surfaceContainerHigh : ThemePalette.surfaceVariant
        border.color: Qt.rgba(1, 1, 1, 0.06)
    }

    contentItem: RowLayout {
        id: row
        spacing: 12

        Rectangle {
            Layout.leftMargin: 12
            implicitWidth: 40
            implicitHeight: 40
            radius: 12
            color: ThemePalette.primaryContainer

            SymbolIcon {
                anchors.centerIn: parent
                size: 22
                color: ThemePalette.onPrimaryContainer
                name: card.kind === "email" ? "mail"
                    : (card.kind === "telegram" || card.kind === "telegram_support_bot") ? "send" : "info"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: String(card.contact.label || "")
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.Bold
                color: ThemePalette.onSurface
            }

            Label {
                objectName: "supportContactValue"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: card.shownValue
                maximumLineCount: 2
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideRight
                font.pixelSize: 13
                color: ThemePalette.onSurfaceVariant
            }
        }

        IconButton {
            objectName: "supportContactCopy"
            character: "⧉"
            glyphSize: 20
            tooltip: SupportTexts.copy
            onClicked: card.copy(card.shownValue)
        }

        IconButton {
            objectName: "supportContactOpen"
            Layout.rightMargin: 4
            character: card.mirrored ? "↖" : "↗"
            glyphSize: 20
            tooltip: SupportTexts.open
            onClicked: card.open()
        }
    }
}
