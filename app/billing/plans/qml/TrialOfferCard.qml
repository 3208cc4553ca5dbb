// The offer of the 3-day channel bonus: open the news channel, then claim
// the days (or link Telegram first).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Rectangle {
    id: offer

    property bool telegramLinked: false
    property bool claiming: false

    signal openChannel()
    signal claim()

    readonly property color accent: telegramLinked ? BillingPalette.blueEnd : BillingPalette.violetEnd

    implicitHeight: content.implicitHeight + 32
    radius: ThemeSizes.radius4xl
    color: ThemePalette.surfaceContainerHigh
    border.width: 1.5
    border.color: accent

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: ThemeSizes.space2xl
        spacing: ThemeSizes.spaceL

        RowLayout {
            spacing: ThemeSizes.spaceL

            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: ThemeSizes.radiusL
                color: Qt.rgba(offer.accent.r, offer.accent.g, offer.accent.b, 0.18)
                border.color: offer.accent

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "timer"
                    size: 22
                    color: offer.accent
                }
            }
            Label {
                text: BillingTexts.offerTitle
                font.pixelSize: ThemeSizes.typeTitleL
                font.weight: Font.Bold
                color: ThemePalette.onSurface
            }
        }

        Label {
            Layout.fillWidth: true
            text: BillingTexts.offerText
            font.pixelSize: ThemeSizes.typeBody
            color: ThemePalette.onSurfaceVariant
            wrapMode: Text.Wrap
        }

        Flow {
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceM

            ActionButton {
                objectName: "offerOpenChannel"
                kind: "outlined"
                small: true
                glyph: "send"
                text: BillingTexts.openChannel
                onClicked: offer.openChannel()
            }
            ActionButton {
                objectName: "offerClaim"
                small: true
                accent: offer.accent
                glyph: "telegram"
                busy: offer.claiming
                enabled: !offer.claiming
                text: offer.telegramLinked ? BillingTexts.getFreeDays : BillingTexts.linkTelegram
                onClicked: offer.claim()
            }
        }
    }
}
