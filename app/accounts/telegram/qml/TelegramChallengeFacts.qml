// The Telegram sheet's challenge: the status badge, then the bot, the expiry
// and, once confirmed, the Telegram account.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

ColumnLayout {
    id: facts

    property TelegramSignInSheetState sheet: null

    spacing: ThemeSizes.spaceL

    // The status badge.
    Rectangle {
        objectName: "telegramStatusBadge"
        Layout.alignment: Qt.AlignLeft
        Layout.maximumWidth: parent.width
        implicitWidth: badgeLabel.implicitWidth + 24
        implicitHeight: badgeLabel.implicitHeight + 10
        radius: height / 2
        // Expired and cancelled take the error line's colours; the rest stay neutral.
        color: facts.sheet && facts.sheet.badgeIsError ? ThemePalette.errorContainer : ThemePalette.surfaceContainerHigh
        border.width: facts.sheet && facts.sheet.badgeIsError ? 0 : 1
        border.color: ThemePalette.outline

        PlainLabel {
            id: badgeLabel
            objectName: "telegramStatusBadgeText"
            // Spoken by its Announcer: as a label a screen reader would also
            // read it out with the page as it opens.
            readonly property int accessibleRole: Accessible.StatusBar
            Accessible.role: Accessible.StatusBar
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.Layout.maximumWidth - 24)
            text: facts.sheet ? facts.sheet.badgeText : ""
            font.pixelSize: ThemeSizes.typeBodyS
            font.weight: Font.Bold
            elide: Text.ElideRight
            color: facts.sheet && facts.sheet.badgeIsError ? ThemePalette.onErrorContainer : ThemePalette.onSurface
        }

        // Each new status is spoken as it shows.
        Announcer {
            text: badgeLabel.text
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: ThemeSizes.spaceL
        rowSpacing: ThemeSizes.spaceS

        Label {
            Layout.preferredWidth: 110
            text: SignInTexts.tgBot
            color: ThemePalette.onSurfaceVariant
            font.pixelSize: ThemeSizes.typeBody
            horizontalAlignment: Text.AlignLeft
        }
        PlainLabel {
            objectName: "telegramBotValue"
            Layout.fillWidth: true
            text: facts.sheet ? facts.sheet.botText : ""
            color: ThemePalette.onSurface
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.Bold
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            Layout.preferredWidth: 110
            text: SignInTexts.tgExpires
            color: ThemePalette.onSurfaceVariant
            font.pixelSize: ThemeSizes.typeBody
            horizontalAlignment: Text.AlignLeft
        }
        PlainLabel {
            objectName: "telegramExpiryValue"
            Layout.fillWidth: true
            text: facts.sheet ? facts.sheet.expiryText : ""
            color: ThemePalette.onSurface
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            Layout.preferredWidth: 110
            visible: facts.sheet && facts.sheet.confirmedName !== ""
            text: SignInTexts.tgConfirmedRow
            color: ThemePalette.onSurfaceVariant
            font.pixelSize: ThemeSizes.typeBody
            horizontalAlignment: Text.AlignLeft
        }
        PlainLabel {
            Layout.fillWidth: true
            visible: facts.sheet && facts.sheet.confirmedName !== ""
            text: facts.sheet ? facts.sheet.confirmedName : ""
            color: ThemePalette.onSurface
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.Bold
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
}
