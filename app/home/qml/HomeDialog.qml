// The home's dialogs ("home.unstable", "home.conflict"): an icon, a title,
// a scrollable text and one or two buttons. The confirm button closes the
// route with true, the cancel button with false.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Item {
    id: dialog
    objectName: "homeDialog"

    property RouteContext route: null
    property string icon: "warning"
    property string title: ""
    property string text: ""
    property string confirmLabel: "OK"
    property string cancelLabel: ""

    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: ThemeSizes.space5xl
        spacing: ThemeSizes.space2xl

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            name: dialog.icon
            size: 32
            color: ThemePalette.primary
        }

        PlainLabel {
            objectName: "homeDialogTitle"
            Layout.fillWidth: true
            text: dialog.title
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: ThemeSizes.typeHeadlineS
            font.weight: Font.DemiBold
            color: ThemePalette.onSurface
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Math.min(body.implicitHeight, 260)
            clip: true
            contentWidth: availableWidth

            PlainLabel {
                id: body
                objectName: "homeDialogText"
                width: parent.width
                text: dialog.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: ThemeSizes.typeBody
                lineHeight: 1.2
                color: ThemePalette.onSurfaceVariant
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: ThemeSizes.spaceS

            ActionButton {
                objectName: "homeDialogCancel"
                visible: dialog.cancelLabel !== ""
                kind: "text"
                small: true
                implicitHeight: 48
                topInset: 6
                bottomInset: 6
                horizontalPadding: ThemeSizes.spaceS
                text: dialog.cancelLabel
                onClicked: if (dialog.route) dialog.route.close(false)
            }

            ActionButton {
                id: confirm
                objectName: "homeDialogConfirm"
                small: true
                pill: true
                implicitHeight: 52
                topInset: 6
                bottomInset: 6
                cornerRadius: ThemeSizes.radius4xl
                horizontalPadding: ThemeSizes.space4xl
                text: dialog.confirmLabel
                onClicked: if (dialog.route) dialog.route.close(true)
            }
        }
    }
}
