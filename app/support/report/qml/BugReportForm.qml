// Route "support.bugReport": the bug report sheet over the settings screen.
// Its state comes from the opener as `form`; the fields report every change of
// their text or selection to it, and it keeps the settings screen's draft.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

Item {
    id: root
    objectName: "bugReportForm"

    property RouteContext route: null
    property BugReportFormState form: null
    readonly property bool sending: form !== null && form.sending
    implicitHeight: column.implicitHeight + 18 + 20

    function reportInput() {
        if (root.form)
            root.form.inputChanged(titleField.text, descriptionField.text)
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 18 + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(20, (scroller.width - width) / 2)
            y: 18
            width: Math.min(900, scroller.width - 40)
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                SymbolIcon {
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    name: "bug"
                    size: 24
                    color: ThemePalette.danger
                }

                Label {
                    objectName: "bugReportTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: SupportTexts.bugReportTitle
                    font.pixelSize: 18
                    font.weight: Font.ExtraBold
                    color: ThemePalette.onSurface
                    elide: Text.ElideRight
                }

                ActionButton {
                    objectName: "bugReportCancel"
                    kind: "text"
                    small: true
                    glyph: "close"
                    glyphSize: 18
                    text: SupportTexts.cancel
                    enabled: !root.sending
                    onClicked: if (root.route) root.route.dismiss()
                }
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 14
                Layout.bottomMargin: 6
                horizontalAlignment: Text.AlignLeft
                text: SupportTexts.bugReportShortTitle
                font.pixelSize: 13
                font.weight: Font.Medium
                color: ThemePalette.onSurfaceVariant
            }

            TextField {
                id: titleField
                objectName: "bugReportTitleField"
                Layout.fillWidth: true
                enabled: !root.sending
                font.pixelSize: 15
                selectByMouse: true
                leftPadding: 12
                rightPadding: 12
                topPadding: 12
                bottomPadding: 12
                color: ThemePalette.onSurface
                horizontalAlignment: TextInput.AlignLeft
                Material.accent: ThemePalette.primary
                Accessible.name: SupportTexts.bugReportShortTitle
                background: FieldFrame {
                    implicitWidth: 120
                    restWidth: 1
                }
                KeyNavigation.tab: categoryButton
                text: root.form ? root.form.initialTitle : ""
                onAccepted: categoryButton.forceActiveFocus(Qt.TabFocusReason)
                onTextChanged: root.reportInput()
                onSelectionStartChanged: root.reportInput()
                onSelectionEndChanged: root.reportInput()
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 6
                horizontalAlignment: Text.AlignLeft
                text: SupportTexts.bugReportCategory
                font.pixelSize: 13
                font.weight: Font.Medium
                color: ThemePalette.onSurfaceVariant
            }

            AbstractButton {
                id: categoryButton
                objectName: "bugReportCategory"
                Layout.fillWidth: true
                implicitHeight: 48
                enabled: !root.sending
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                text: root.form ? root.form.categoryLabel : ""
                // Kept over the button role Qt gives it (accessible_states.h).
                readonly property int accessibleRole: Accessible.ComboBox
                Accessible.role: Accessible.ComboBox
                Accessible.name: SupportTexts.bugReportCategory
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Keys.onSpacePressed: clicked()
                KeyNavigation.tab: descriptionField
                onClicked: categoryMenu.open()

                background: ControlFace {
                    control: categoryButton
                    radius: 12
                    hoverVeil: 0.04
                    pressVeil: 0.08
                    color: ThemePalette.surfaceContainerHigh
                    border.width: 1
                    border.color: categoryButton.activeFocus ? ThemePalette.seed : Qt.rgba(1, 1, 1, 0.14)
                }

                contentItem: RowLayout {
                    spacing: 8

                    Label {
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        horizontalAlignment: Text.AlignLeft
                        text: categoryButton.text
                        font.pixelSize: 15
                        color: categoryButton.enabled ? ThemePalette.onSurface : ThemePalette.onSurfaceVariant
                        elide: Text.ElideRight
                    }

                    SymbolIcon {
                        Layout.rightMargin: 12
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        name: "expand_more"
                        size: 20
                        color: ThemePalette.onSurfaceVariant
                    }
                }

                LanguageMenu {
                    id: categoryMenu
                    objectName: "bugReportCategoryMenu"
                    y: categoryButton.height
                    width: categoryButton.width
                    entries: root.form ? root.form.categories : []
                    currentCode: root.form ? root.form.category : ""
                    onChosen: code => { if (root.form) root.form.chooseCategory(code) }
                }
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 6
                horizontalAlignment: Text.AlignLeft
                text: SupportTexts.bugReportWhatHappened
                font.pixelSize: 13
                font.weight: Font.Medium
                color: ThemePalette.onSurfaceVariant
            }

            TextArea {
                id: descriptionField
                objectName: "bugReportDescriptionField"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(132, implicitHeight)
                enabled: !root.sending
                wrapMode: TextEdit.Wrap
                font.pixelSize: 15
                selectByMouse: true
                leftPadding: 12
                rightPadding: 12
                topPadding: 12
                bottomPadding: 12
                color: ThemePalette.onSurface
                horizontalAlignment: TextEdit.AlignLeft
                verticalAlignment: TextEdit.AlignTop
                Material.accent: ThemePalette.primary
                Accessible.name: SupportTexts.bugReportWhatHappened
                background: FieldFrame {
                    restWidth: 1
                }
                KeyNavigation.priority: KeyNavigation.BeforeItem
                KeyNavigation.tab: sendButton
                text: root.form ? root.form.initialDescription : ""
                onTextChanged: root.reportInput()
                onSelectionStartChanged: root.reportInput()
                onSelectionEndChanged: root.reportInput()
            }

            Label {
                objectName: "bugReportError"
                Layout.fillWidth: true
                Layout.topMargin: 10
                visible: text !== ""
                horizontalAlignment: Text.AlignLeft
                text: root.form ? root.form.errorText : ""
                font.pixelSize: 13
                font.weight: Font.Bold
                color: ThemePalette.danger
                wrapMode: Text.Wrap
            }

            ActionButton {
                id: sendButton
                objectName: "bugReportSend"
                Layout.fillWidth: true
                Layout.topMargin: 16
                kind: "filled"
                accent: ThemePalette.danger
                cornerRadius: 12
                glyph: "send"
                glyphSize: 17
                busy: root.sending
                busyRingName: "bugReportSendingRing"
                text: root.sending ? SupportTexts.bugReportSending : SupportTexts.bugReportSend
                enabled: !root.sending && root.form !== null
                onClicked: root.form.submit()
            }
        }
    }
}
