// The payment sheet's first step: the ways to pay, as the view lists them.
// (Not a bound component: under Qt 6.4 a delegate of a bound Repeater left
// by a closed sheet crashed on a language change before its deletion.)
import QtQuick
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

PaymentStepPane {
    id: step
    objectName: "method"
    index: 0

    Repeater {
        model: step.sheet.view.methods
        // A tile, the locked Stars tile or a note: the one the entry names is shown.
        delegate: Item {
            id: entry
            required property var modelData
            readonly property string kind: modelData.entry
            // The step (a delegate's parent is the Repeater's).
            readonly property PaymentStepPane pane: parent as PaymentStepPane
            width: pane ? pane.width : 0
            height: kind === "tile" ? tile.implicitHeight
                    : kind === "locked" ? locked.implicitHeight : note.implicitHeight

            PaymentMethodTile {
                id: tile
                visible: entry.kind === "tile"
                width: parent.width
                objectName: visible ? entry.modelData.id : ""
                title: visible ? entry.modelData.title : ""
                subtitle: visible ? entry.modelData.subtitle : ""
                glyph: visible ? entry.modelData.glyph : ""
                iconColor: BillingPalette.accent(visible ? entry.modelData.accent : "")
                onClicked: {
                    if (entry.modelData.action === "balance")
                        entry.pane.sheet.tapBalance()
                    else
                        entry.pane.sheet.chooseMethod(entry.modelData.action)
                }
            }
            TelegramStarsLockedTile {
                id: locked
                visible: entry.kind === "locked"
                width: parent.width
                named: visible
                onLinkTelegram: entry.pane.sheet.linkTelegram()
            }
            Rectangle {
                id: note
                visible: entry.kind === "note"
                objectName: visible ? "methodNote" : ""
                width: parent.width
                implicitHeight: noteText.implicitHeight + 24
                radius: ThemeSizes.radius2xl
                color: "transparent"
                border.width: 1
                border.color: ThemePalette.outline
                PlainLabel {
                    id: noteText
                    anchors.fill: parent
                    anchors.margins: ThemeSizes.spaceL
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    text: note.visible ? entry.modelData.title : ""
                    font.pixelSize: ThemeSizes.typeBody
                    color: ThemePalette.onSurfaceVariant
                }
            }
        }
    }
}
