// The account security sheet; its content is the account security section.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Item {
    id: root

    property RouteContext route: null
    property QtObject securityController: null

    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: BillingTexts.security
            font.pixelSize: 20
            font.weight: Font.Bold
            color: ThemePalette.onSurface
        }
        IconButton {
            objectName: "securityClose"
            glyph: "close"
            tooltip: BillingTexts.close
            onClicked: if (root.route) root.route.close(undefined)
        }
    }
}
