// The promo code entry: a green-marked header, the field and the Apply
// button (a ring and the busy label while a code is applied), and the
// result under them in green or, for an error, red. Enter applies too.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Rectangle {
    id: field

    property string input
    property bool busy: false
    property string message
    property bool messageIsError: false
    property string title
    property string subtitle
    property string hint
    property string applyLabel
    property string busyLabel

    signal edited(string text)
    signal apply()

    implicitHeight: content.implicitHeight + 28
    radius: ThemeSizes.radius2xl
    color: "transparent"
    border.width: 1.5
    border.color: Qt.rgba(BillingPalette.promo.r, BillingPalette.promo.g, BillingPalette.promo.b, 0.45)

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: ThemeSizes.spaceXl
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceL
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: ThemeSizes.radiusL
                color: Qt.rgba(BillingPalette.promo.r, BillingPalette.promo.g, BillingPalette.promo.b, 0.18)
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "redeem"
                    size: 22
                    color: ThemePalette.success
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                PlainLabel {
                    Layout.fillWidth: true
                    text: field.title
                    font.pixelSize: ThemeSizes.typeBodyL
                    font.weight: Font.Bold
                    color: ThemePalette.onSurface
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: field.subtitle
                    font.pixelSize: ThemeSizes.typeBodyS
                    color: ThemePalette.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: ThemeSizes.spaceL
            spacing: ThemeSizes.spaceM

            TextField {
                id: codeField
                objectName: "profile_referral_promo_code_field"
                Accessible.name: field.title
                Layout.fillWidth: true
                implicitHeight: 46
                leftPadding: ThemeSizes.spaceL
                rightPadding: ThemeSizes.spaceL
                verticalAlignment: TextInput.AlignVCenter
                text: field.input
                placeholderText: field.hint
                enabled: !field.busy
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                color: ThemePalette.onSurface
                placeholderTextColor: ThemePalette.onSurfaceVariant
                background: FieldFrame {
                    focusWidth: 1.5
                    restWidth: 1
                }
                onTextEdited: field.edited(text)
                onAccepted: if (!field.busy) field.apply()
            }
            ActionButton {
                objectName: "profile_referral_promo_apply_button"
                Layout.preferredWidth: Math.max(106, implicitWidth)
                implicitHeight: 46
                accent: BillingPalette.promo
                contentColor: "white"
                busy: field.busy
                busyRingName: "profile_referral_promo_busy"
                enabled: !field.busy
                text: field.busy ? field.busyLabel : field.applyLabel
                onClicked: field.apply()
            }
        }

        PlainLabel {
            objectName: "profile_referral_promo_message"
            Layout.fillWidth: true
            Layout.topMargin: ThemeSizes.spaceM
            visible: field.message !== ""
            text: field.message
            font.pixelSize: ThemeSizes.typeBodyS
            font.weight: Font.DemiBold
            color: field.messageIsError ? BillingPalette.promoError : BillingPalette.promo
            wrapMode: Text.Wrap

            // The code's result is spoken as it shows.
            Announcer {
                text: field.message
            }
        }
    }
}
