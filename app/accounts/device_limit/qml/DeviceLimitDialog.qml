// Route "accounts.deviceLimit": the account's other devices, one of which is removed
// to finish the refused sign-in. A tap outside does not close it.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Item {
    id: root

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: SignInTexts.dlTitle
    objectName: "deviceLimitDialog"

    property QtObject route: null
    property DeviceLimitDialogState dialog: null

    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 0

        Label {
            Layout.fillWidth: true
            text: SignInTexts.dlTitle
            font.pixelSize: ThemeSizes.typeHeadline
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            color: ThemePalette.onSurface
            horizontalAlignment: Text.AlignLeft
        }

        Flickable {
            id: bodyScroller
            Layout.fillWidth: true
            Layout.topMargin: ThemeSizes.space2xl
            Layout.preferredHeight: Math.min(bodyColumn.implicitHeight, (root.Window.height > 0 ? root.Window.height : 810) * 0.58)
            contentWidth: width
            contentHeight: bodyColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: bodyColumn
                width: bodyScroller.width
                spacing: 0
                // Up, Down, Home and End move between the devices.
                ListWalk.choice: true

                PlainLabel {
                    id: bodyLabel
                    objectName: "deviceLimitBody"
                    Layout.fillWidth: true
                    text: root.dialog ? root.dialog.bodyText : ""
                    font.pixelSize: ThemeSizes.typeBodyL
                    wrapMode: Text.Wrap
                    color: ThemePalette.onSurfaceVariant
                    horizontalAlignment: Text.AlignLeft
                    // Why the sign-in stopped: a screen reader reads it with
                    // the dialog as it opens, so it is no message of its own.
                }

                Repeater {
                    model: root.dialog ? root.dialog.devices : []

                    ItemDelegate {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "deviceRow_" + index
                        readonly property bool chosen: root.dialog !== null && root.dialog.selectedId === modelData.deviceId
                        // One choice of several, named by its device and described
                        // by its platform; the radio inside only shows it
                        // (accessible_states.h keeps the role and sends the
                        // checked change). Press chooses it.
                        readonly property int accessibleRole: Accessible.RadioButton
                        readonly property bool accessibleChecked: chosen
                        Accessible.name: modelData.title
                        Accessible.description: modelData.subtitle
                        Accessible.checkable: true
                        Accessible.checked: chosen
                        Accessible.onPressAction: root.dialog.select(modelData.deviceId)
                        Layout.fillWidth: true
                        Layout.topMargin: index === 0 ? 12 : 0
                        enabled: root.dialog && !root.dialog.busy
                        // The row itself is the Tab stop (Space chooses it).
                        focusPolicy: Qt.StrongFocus
                        leftPadding: ThemeSizes.space2xs
                        rightPadding: ThemeSizes.space2xs
                        topPadding: ThemeSizes.spaceXs
                        bottomPadding: ThemeSizes.spaceXs
                        onClicked: root.dialog.select(modelData.deviceId)

                        FocusRing {
                            control: row
                            radius: ThemeSizes.radiusS
                        }

                        contentItem: RowLayout {
                            spacing: ThemeSizes.spaceS

                            RadioButton {
                                objectName: "deviceRadio"
                                checked: row.chosen
                                focusPolicy: Qt.NoFocus
                                Accessible.ignored: true
                                enabled: row.enabled
                                padding: 0
                                onClicked: root.dialog.select(row.modelData.deviceId)
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: ThemeSizes.space3xs

                                PlainLabel {
                                    Layout.fillWidth: true
                                    text: row.modelData.title
                                    font.pixelSize: ThemeSizes.typeBodyL
                                    elide: Text.ElideRight
                                    color: ThemePalette.onSurface
                                    horizontalAlignment: Text.AlignLeft
                                }
                                PlainLabel {
                                    Layout.fillWidth: true
                                    visible: row.modelData.subtitle !== ""
                                    text: row.modelData.subtitle
                                    font.pixelSize: ThemeSizes.typeBodyS
                                    elide: Text.ElideRight
                                    color: ThemePalette.onSurfaceVariant
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                        }
                    }
                }

                PlainLabel {
                    id: errorLabel
                    objectName: "deviceLimitError"
                    Layout.fillWidth: true
                    Layout.topMargin: ThemeSizes.spaceS
                    visible: root.dialog && root.dialog.errorText !== ""
                    text: root.dialog ? root.dialog.errorText : ""
                    font.pixelSize: ThemeSizes.typeBody
                    wrapMode: Text.Wrap
                    color: ThemePalette.error
                    horizontalAlignment: Text.AlignLeft

                    Announcer {
                        text: errorLabel.text
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: ThemeSizes.space4xl
            spacing: ThemeSizes.spaceS

            Item { Layout.fillWidth: true }

            ActionButton {
                objectName: "deviceLimitCancel"
                kind: "text"
                small: true
                implicitHeight: 48
                topInset: 6
                bottomInset: 6
                horizontalPadding: ThemeSizes.spaceS
                text: SignInTexts.dlCancel
                enabled: root.dialog && !root.dialog.busy
                onClicked: root.dialog.cancel()
            }
            ActionButton {
                id: confirmButton
                objectName: "deviceLimitConfirm"
                busyRingName: "deviceLimitBusyRing"
                small: true
                pill: true
                implicitHeight: 48
                topInset: 6
                bottomInset: 6
                cornerRadius: ThemeSizes.radius3xl
                enabled: root.dialog && root.dialog.canConfirm
                busy: root.dialog && root.dialog.busy
                glyphSize: 18
                text: SignInTexts.dlConfirm
                onClicked: root.dialog.confirm()
                Layout.preferredWidth: Math.max(implicitWidth, 120)
            }
        }
    }
}
