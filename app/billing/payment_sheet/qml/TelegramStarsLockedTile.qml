// Telegram Stars while no Telegram account is linked: not a button itself,
// it offers the way to link one. From 430 wide the button stands beside the
// texts (one line, elided when the texts would get less than 100), else below
// them across the width.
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

    readonly property bool wide: width >= 430

    signal linkTelegram()

    implicitHeight: (wide ? Math.max(texts.implicitHeight, 48) : texts.implicitHeight + 12 + button.implicitHeight) + 24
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
        anchors.right: tile.wide ? button.left : parent.right
        anchors.rightMargin: ThemeSizes.spaceL
        y: 12 + Math.max(0, (48 - implicitHeight) / 2)
        spacing: ThemeSizes.space3xs
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: BillingTexts.telegramStars
            font.pixelSize: ThemeSizes.typeTitleS
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
        }
        Label {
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
        x: tile.wide !== tile.LayoutMirroring.enabled ? parent.width - width - 12 : 12
        y: tile.wide ? 12 + (48 - height) / 2 : Math.max(texts.y + texts.implicitHeight, 60) + 12
        // Beside the texts: at most what leaves them 100, where they wrap (icon,
        // margins and gaps take 96).
        width: tile.wide ? Math.min(implicitWidth, parent.width - 96 - 100) : parent.width - 24
        onClicked: tile.linkTelegram()
    }
}
