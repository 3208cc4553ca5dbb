// The balance card: the amount under its label, then History and Top up,
// side by side from an inner width of 420 on, stacked (History on top) below.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Item {
    id: card
    objectName: "balanceCard"

    property string amountText
    property string label
    property string topUpLabel
    property string historyLabel
    readonly property real padding: ThemeSizes.space3xl
    readonly property real innerWidth: width - 2 * padding
    readonly property bool sideBySide: innerWidth >= 420

    signal topUp()
    signal history()

    implicitHeight: content.implicitHeight + 2 * padding

    // The soft green shadow: two faint rings under the card.
    Rectangle {
        x: -6
        y: -2
        width: card.width + 12
        height: card.height + 12
        radius: 28
        color: Qt.rgba(ThemePalette.success.r, ThemePalette.success.g, ThemePalette.success.b, 0.05)
    }
    Rectangle {
        x: -3
        y: 1
        width: card.width + 6
        height: card.height + 6
        radius: 25
        color: Qt.rgba(ThemePalette.success.r, ThemePalette.success.g, ThemePalette.success.b, 0.05)
    }

    Rectangle {
        anchors.fill: parent
        radius: 22
        border.width: 1.5
        border.color: Qt.rgba(ThemePalette.success.r, ThemePalette.success.g, ThemePalette.success.b, 0.35)
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.tint(ThemePalette.surfaceContainer,
                               Qt.rgba(ThemePalette.success.r, ThemePalette.success.g, ThemePalette.success.b, 0.16))
            }
            GradientStop {
                position: 1
                color: Qt.tint(ThemePalette.surfaceContainer,
                               Qt.rgba(ThemePalette.success.r, ThemePalette.success.g, ThemePalette.success.b, 0.05))
            }
        }
    }

    ColumnLayout {
        id: content
        x: card.padding
        y: card.padding
        width: card.innerWidth
        spacing: ThemeSizes.space3xl

        RowLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceXl

            Rectangle {
                implicitWidth: 52
                implicitHeight: 52
                radius: ThemeSizes.radius2xl
                color: Qt.rgba(ThemePalette.success.r, ThemePalette.success.g, ThemePalette.success.b, 0.18)

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "wallet"
                    size: 26
                    color: ThemePalette.success
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: ThemeSizes.space3xs

                PlainLabel {
                    Layout.fillWidth: true
                    text: card.label
                    font.pixelSize: ThemeSizes.typeBodyS
                    font.weight: Font.Bold
                    color: ThemePalette.onSurfaceVariant
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                PlainLabel {
                    objectName: "balanceAmount"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    text: card.amountText
                    font.pixelSize: ThemeSizes.typeDisplayL
                    font.weight: Font.ExtraBold
                    font.letterSpacing: -0.8
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 14
                    color: ThemePalette.onSurface
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        GridLayout {
            objectName: "balanceButtons"
            Layout.fillWidth: true
            columns: card.sideBySide ? 2 : 1
            columnSpacing: ThemeSizes.spaceM
            rowSpacing: ThemeSizes.spaceM

            ActionButton {
                objectName: "profile_balance_history_button"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: "outlined"
                glyph: "timer"
                text: card.historyLabel
                onClicked: card.history()
            }
            ActionButton {
                objectName: "accountTopUpButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                glyph: "wallet"
                text: card.topUpLabel
                onClicked: card.topUp()
            }
        }
    }
}
