// The Telegram sheet's free-proxy card: why a proxy helps, three steps and
// the button that opens the free proxy in Telegram.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Rectangle {
    id: card

    property TelegramSignInSheetState sheet: null

    implicitHeight: proxyColumn.implicitHeight + 28
    radius: ThemeSizes.radiusL
    color: ThemePalette.surfaceContainerHigh

    ColumnLayout {
        id: proxyColumn
        x: 14
        y: 14
        width: parent.width - 28
        spacing: ThemeSizes.spaceXs

        Label {
            Layout.fillWidth: true
            text: SignInTexts.tgProxyHeading
            font.pixelSize: ThemeSizes.typeBodyL
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            color: ThemePalette.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            Layout.fillWidth: true
            text: SignInTexts.tgProxyExplain
            font.pixelSize: ThemeSizes.typeBodyS
            wrapMode: Text.Wrap
            color: ThemePalette.onSurfaceVariant
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: [SignInTexts.tgProxyStep1, SignInTexts.tgProxyStep2, SignInTexts.tgProxyStep3]

            PlainLabel {
                required property int index
                required property string modelData
                Layout.fillWidth: true
                text: (index + 1) + ". " + modelData
                font.pixelSize: ThemeSizes.typeBodyS
                wrapMode: Text.Wrap
                color: ThemePalette.onSurface
                horizontalAlignment: Text.AlignLeft
            }
        }
        ActionButton {
            id: proxyButton
            objectName: "telegramFreeProxyButton"
            Layout.fillWidth: true
            Layout.topMargin: ThemeSizes.space2xs
            implicitHeight: 56
            topInset: 6
            bottomInset: 6
            kind: "outlined"
            pill: true
            small: true
            cornerRadius: (height - topInset - bottomInset) / 2
            enabled: card.sheet && !card.sheet.freeProxyBusy
            busy: card.sheet && card.sheet.freeProxyBusy
            glyphSize: 18
            text: SignInTexts.tgProxyButton
            onClicked: card.sheet.openFreeProxyAction()
        }
    }
}
