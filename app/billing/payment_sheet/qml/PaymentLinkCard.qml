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

    background: ControlFace {
        radius: ThemeSizes.radius2xl
        color: "transparent"
        border.width: 1
        border.color: ThemePalette.outline
        hoverVeil: ThemeSizes.veil3xs.a
        pressVeil: ThemeSizes.veilXs.a
    }

    // The content as the button's own children: ids inside a deferred contentItem are not allowed.
    contentItem: null

    Rectangle {
        id: iconBox
        anchors.left: parent.left
        anchors.leftMargin: ThemeSizes.spaceL
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        radius: ThemeSizes.radiusL
        color: Qt.rgba(BillingPalette.card.r, BillingPalette.card.g, BillingPalette.card.b, 0.1)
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
        anchors.leftMargin: ThemeSizes.spaceL
        anchors.right: trailing.left
        anchors.rightMargin: ThemeSizes.spaceL
        anchors.verticalCenter: parent.verticalCenter
        spacing: ThemeSizes.space3xs
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: BillingTexts.openSecurePayment
            font.pixelSize: ThemeSizes.typeTitleS
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
        }
        PlainLabel {
            objectName: "paymentLinkHost"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: card.host
            font.pixelSize: ThemeSizes.typeBodyS
            color: ThemePalette.onSurfaceVariant
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    SymbolIcon {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: ThemeSizes.spaceL
        anchors.verticalCenter: parent.verticalCenter
        name: "open_in_new"
        size: 22
        mirrored: AppTexts.rightToLeft
        color: ThemePalette.onSurfaceVariant
    }
}
