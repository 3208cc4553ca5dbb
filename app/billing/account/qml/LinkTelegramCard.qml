// The referral card's request to link Telegram: a blue-tinted box with an
// icon, a title, a text and an outlined button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: card

    property string title
    property string text
    property string buttonLabel

    signal pressed()

    implicitHeight: content.implicitHeight + 28
    radius: ThemeSizes.radiusXl
    color: Qt.rgba(ThemePalette.telegramBrand.r, ThemePalette.telegramBrand.g, ThemePalette.telegramBrand.b, 0.14)
    border.width: 1
    border.color: Qt.rgba(ThemePalette.telegramBrand.r, ThemePalette.telegramBrand.g, ThemePalette.telegramBrand.b, 0.4)

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: ThemeSizes.spaceXl
        spacing: ThemeSizes.spaceS

        RowLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceM
            SymbolIcon {
                name: "telegram"
                size: 22
                color: ThemePalette.telegramBrand
            }
            PlainLabel {
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: ThemeSizes.typeBody
                font.weight: Font.ExtraBold
                color: ThemePalette.onSurface
                wrapMode: Text.Wrap
            }
        }
        PlainLabel {
            Layout.fillWidth: true
            text: card.text
            font.pixelSize: ThemeSizes.typeCaption
            lineHeight: 1.28
            color: ThemePalette.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        ActionButton {
            objectName: "profile_referral_link_telegram_button"
            kind: "outlined"
            small: true
            implicitHeight: 40
            glyph: "telegram"
            text: card.buttonLabel
            onClicked: card.pressed()
        }
    }
}
