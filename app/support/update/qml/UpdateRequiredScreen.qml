// The full-window page of a build that must be updated or is blocked: icon,
// title, body, the update button and Support / Send report / Log out. Nothing
// of the application can be reached behind it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

Rectangle {
    id: screen

    required property ClientVersionGateState gate

    objectName: "updateRequiredScreen"
    color: ThemePalette.background

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content
            width: Math.min(430, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            spacing: ThemeSizes.space2xl

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 72
                implicitHeight: 72
                radius: ThemeSizes.radius4xl
                color: ThemePalette.primaryContainer

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "system_update"
                    size: 36
                    color: ThemePalette.onPrimaryContainer
                }
            }

            PlainLabel {
                objectName: "gateTitle"
                Layout.fillWidth: true
                text: screen.gate.title
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: ThemeSizes.typeDisplayS
                font.weight: Font.Bold
                color: ThemePalette.onSurface
            }

            PlainLabel {
                objectName: "gateBody"
                Layout.fillWidth: true
                text: screen.gate.body
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: ThemeSizes.typeBodyL
                lineHeight: 1.2
                color: ThemePalette.onSurfaceVariant
            }

            DesktopUpdateAction {
                Layout.fillWidth: true
                Layout.topMargin: ThemeSizes.spaceS
                action: screen.gate.updateAction
            }

            Flow {
                objectName: "gateActions"
                Layout.fillWidth: true
                spacing: ThemeSizes.spaceS

                ActionButton {
                    objectName: "gateSupportButton"
                    visible: screen.gate.supportVisible
                    kind: "outlined"
                    small: true
                    glyph: "support"
                    text: SupportTexts.support
                    onClicked: screen.gate.openSupport()
                }

                ActionButton {
                    objectName: "gateSendReportButton"
                    kind: "tonal"
                    small: true
                    glyph: "send"
                    text: SupportTexts.sendReport
                    busy: screen.gate.reportBusy
                    enabled: !screen.gate.reportBusy
                    onClicked: screen.gate.sendReport()
                }

                ActionButton {
                    objectName: "gateLogOutButton"
                    visible: screen.gate.logOutVisible
                    kind: "text"
                    small: true
                    glyph: "login"
                    text: SupportTexts.logOut
                    busy: screen.gate.logOutBusy
                    enabled: !screen.gate.logOutBusy
                    onClicked: screen.gate.logOut()
                }
            }
        }
    }
}
