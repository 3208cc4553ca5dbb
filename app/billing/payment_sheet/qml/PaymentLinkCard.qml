// The deposit's payment page: "Open secure payment" over the page's host.
// The whole card is the button.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

AbstractButton {
    id: card
    objectName: "paymentLinkCard"

    property bool dark: true
    property string url
    property string host

    implicitHeight: Math.max(72, texts.implicitHeight + 24)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Kept over the button role Qt gives it (accessible_states.h).
    readonly property int accessibleRole: Accessible.Link
    Accessible.role: Accessible.Link
    Accessible.name: BillingTexts.openSecurePayment
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: Rectangle {
        radius: 16
        color: card.down ? Qt.rgba(1, 1, 1, 0.08) : card.hovered ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
        border.width: 1
        border.color: ThemePalette.outline
        FocusRing { control: card }
    }

    // The content as the button's own children: ids inside a deferred contentItem are not allowed.
    contentItem: null

    Rectangle {
        id: iconBox
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        radius: 12
        color: Qt.rgba(BillingPalette.card.r, BillingPalette.card.g, BillingPalette.card.b, card.dark ? 0.1 : 0.14)
        SymbolIcon {
            anchors.centerIn: parent
            name: "shield"
            size: 24
            color: BillingPalette.card
        }
    }
    Column {
        id: texts
        anchors.left: iconBox.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: BillingTexts.openSecurePayment
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: card.dark ? ThemePalette.onSurface : ThemePalette.onLightSurface
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "paymentLinkHost"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: card.host
            font.pixelSize: 13
            color: card.dark ? ThemePalette.onSurfaceVariant : ThemePalette.onLightSurfaceVariant
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    SymbolIcon {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "open_in_new"
        size: 22
        mirrored: AppTexts.rightToLeft
        color: ThemePalette.onSurfaceVariant
    }
}
