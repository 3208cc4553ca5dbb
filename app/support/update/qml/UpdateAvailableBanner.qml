// The strip above the application while an update is suggested: an icon,
// the title (two lines at most) and the compact update button. It cannot be
// dismissed; it goes when the policy leaves the soft update.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

Rectangle {
    id: banner

    required property ClientVersionGateState gate

    objectName: "updateBanner"
    implicitHeight: Math.max(60, row.implicitHeight + 20)
    color: ThemePalette.surfaceContainerHigh

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: ThemeSizes.space2xl
        anchors.rightMargin: ThemeSizes.spaceL
        spacing: ThemeSizes.spaceL

        SymbolIcon {
            name: "system_update"
            size: 24
            color: ThemePalette.primary
        }

        PlainLabel {
            objectName: "updateBannerTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: banner.gate.title
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            font.pixelSize: ThemeSizes.typeBodyL
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
        }

        DesktopUpdateAction {
            action: banner.gate.updateAction
        }
    }

    // The thin accent line at the bottom edge.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 2
        color: ThemePalette.seed
    }
}
