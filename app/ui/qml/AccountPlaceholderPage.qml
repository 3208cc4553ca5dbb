// Route "account" until the billing screens fill it: the profile page with
// its two arrival flags (open the top-up, open account security).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: page
    objectName: "accountPage"

    property QtObject route: null
    property bool openTopUp: false
    property bool openAccountSecurity: false

    color: ThemePalette.background

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            ToolButton {
                objectName: "accountBackButton"
                Accessible.name: "back"
                contentItem: SymbolIcon {
                    name: "arrow_back"
                    size: 24
                    color: ThemePalette.onSurface
                    mirrored: page.LayoutMirroring.enabled
                }
                onClicked: if (page.route) page.route.close(undefined)
            }

            Label {
                Layout.fillWidth: true
                text: AppTexts.profile
                font.pixelSize: 22
                font.weight: Font.DemiBold
                color: ThemePalette.onSurface
            }
        }

        Item { Layout.fillHeight: true }

        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            imageSize: 80
        }

        Item { Layout.fillHeight: true }
    }
}
