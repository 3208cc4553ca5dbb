// Telegram Stars while no Telegram account is linked: not a button itself,
// it offers the way to link one. The button stands beside the texts when each
// of them still fits on one line there, else below them across the width (a
// title or a note wrapped beside it would leave the texts a narrow column).
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Rectangle {
    id: tile
    // Carries its identifiers only where it is shown (a list entry holds every kind).
    property bool named: true
    objectName: named ? "payment_method_telegram_stars_locked" : ""

    // Icon, margins and gaps take 96 beside the texts, the button's end margin
    // 12; a label's implicit width is its text on one line.
    readonly property bool buttonBeside: Math.max(title.implicitWidth, note.implicitWidth)
                                         <= tile.width - 96 - 12 - button.implicitWidth

    signal linkTelegram()

    implicitHeight: (buttonBeside ? Math.max(texts.implicitHeight, 48) : texts.implicitHeight + 12 + button.implicitHeight) + 24
    radius: ThemeSizes.radius2xl
    color: "transparent"
    border.width: 1
    border.color: ThemePalette.outline

    Rectangle {
        id: iconBox
        anchors.left: parent.left
        anchors.leftMargin: ThemeSizes.spaceL
        y: 12
        width: 48
        height: 48
        radius: ThemeSizes.radiusL
        color: Qt.rgba(BillingPalette.stars.r, BillingPalette.stars.g, BillingPalette.stars.b, 0.1)
        SymbolIcon {
            anchors.centerIn: parent
            name: "star"
            size: 24
            color: BillingPalette.stars
        }
    }

    Column {
        id: texts
        anchors.left: iconBox.right
        anchors.leftMargin: ThemeSizes.spaceL
        anchors.right: tile.buttonBeside ? button.left : parent.right
        anchors.rightMargin: ThemeSizes.spaceL
        y: 12 + Math.max(0, (48 - implicitHeight) / 2)
        spacing: ThemeSizes.space3xs
        Label {
            id: title
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: BillingTexts.telegramStars
            font.pixelSize: ThemeSizes.typeTitleS
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
        }
        Label {
            id: note
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: BillingTexts.telegramMustBeLinked
            font.pixelSize: ThemeSizes.typeBodyS
            color: ThemePalette.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    ActionButton {
        id: button
        objectName: tile.named ? "telegram_stars_link_prompt_button" : ""
        kind: "tonal"
        small: true
        text: BillingTexts.openAccountSecurity
        maximumLineCount: 1
        // Anchors mirror in Arabic; this position is mirrored by hand.
        x: tile.buttonBeside !== tile.LayoutMirroring.enabled ? parent.width - width - 12 : 12
        y: tile.buttonBeside ? 12 + (48 - height) / 2 : Math.max(texts.y + texts.implicitHeight, 60) + 12
        width: tile.buttonBeside ? implicitWidth : parent.width - 24
        onClicked: tile.linkTelegram()
    }
}
