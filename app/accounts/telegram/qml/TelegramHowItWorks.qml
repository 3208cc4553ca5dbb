// The Telegram sheet's "how it works": the four steps of a sign-in with Telegram.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

FlowCard {
    objectName: "telegram_auth_widget"
    spacing: ThemeSizes.spaceM

    Label {
        Layout.fillWidth: true
        text: SignInTexts.tgHowItWorks
        font.pixelSize: ThemeSizes.typeTitleS
        font.weight: Font.DemiBold
        color: ThemePalette.onSurface
        horizontalAlignment: Text.AlignLeft
    }
    Repeater {
        model: [SignInTexts.tgStep1, SignInTexts.tgStep2, SignInTexts.tgStep3, SignInTexts.tgStep4]

        RowLayout {
            id: stepRow
            required property int index
            required property string modelData
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceM

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 24
                implicitHeight: 24
                radius: ThemeSizes.radiusL
                color: ThemePalette.primaryContainer

                PlainLabel {
                    anchors.centerIn: parent
                    text: stepRow.index + 1
                    font.pixelSize: ThemeSizes.typeCaption
                    font.weight: Font.Bold
                    color: ThemePalette.onPrimaryContainer
                }
            }
            PlainLabel {
                Layout.fillWidth: true
                text: stepRow.modelData
                font.pixelSize: ThemeSizes.typeBody
                wrapMode: Text.Wrap
                color: ThemePalette.onSurface
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
