// One contact: an icon for its kind, the label and the value (or the link),
// Copy and Open; a tap anywhere else opens it too. The card's own button lies
// under the row, so the two small buttons are not inside it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

Item {
    id: card

    property var contact: ({})

    signal open()
    signal copy(string text)
    // Keyboard focus came to the card or one of its buttons.
    signal focusEntered()

    readonly property string kind: String(contact.kind || "").toLowerCase()
    readonly property string shownValue: contact.value ? String(contact.value) : String(contact.url || "")
    readonly property bool focusInside: body.activeFocus || copyButton.activeFocus || openButton.activeFocus

    implicitHeight: Math.max(64, row.implicitHeight + 20)
    onFocusInsideChanged: if (focusInside) focusEntered()

    AbstractButton {
        id: body
        objectName: "supportContactCard"
        anchors.fill: parent
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: String(card.contact.label || "")
        onClicked: card.open()
        Keys.onReturnPressed: card.open()
        Keys.onEnterPressed: card.open()

        background: ControlFace {
            radius: ThemeSizes.radiusXl
            color: body.hovered ? ThemePalette.surfaceContainerHigh : ThemePalette.surfaceVariant
            border.color: ThemeSizes.veil2xs
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: ThemeSizes.spaceL

        Rectangle {
            Layout.leftMargin: ThemeSizes.spaceL
            implicitWidth: 40
            implicitHeight: 40
            radius: ThemeSizes.radiusL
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
            spacing: ThemeSizes.space3xs

            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: String(card.contact.label || "")
                elide: Text.ElideRight
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.Bold
                color: ThemePalette.onSurface
            }

            PlainLabel {
                objectName: "supportContactValue"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: card.shownValue
                maximumLineCount: 2
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideRight
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.onSurfaceVariant
            }
        }

        IconButton {
            id: copyButton
            objectName: "supportContactCopy"
            character: "❐"
            glyphSize: 20
            tooltip: SupportTexts.copy
            Accessible.name: SupportTexts.copyNamed.arg(String(card.contact.label || card.shownValue))
            onClicked: card.copy(card.shownValue)
        }

        IconButton {
            id: openButton
            objectName: "supportContactOpen"
            Layout.rightMargin: ThemeSizes.space2xs
            character: card.LayoutMirroring.enabled ? "↖" : "↗"
            glyphSize: 20
            tooltip: SupportTexts.open
            Accessible.name: SupportTexts.openNamed.arg(String(card.contact.label || card.shownValue))
            onClicked: card.open()
        }
    }
}
