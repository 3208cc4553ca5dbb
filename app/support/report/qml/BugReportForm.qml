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

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: SupportTexts.bugReportTitle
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
                spacing: ThemeSizes.spaceM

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
                    font.pixelSize: ThemeSizes.typeTitleL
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
                Layout.topMargin: ThemeSizes.spaceXl
                Layout.bottomMargin: ThemeSizes.spaceXs
                horizontalAlignment: Text.AlignLeft
                text: SupportTexts.bugReportShortTitle
                font.pixelSize: ThemeSizes.typeBodyS
                font.weight: Font.Medium
                color: ThemePalette.onSurfaceVariant
            }

            TextField {
                id: titleField
                objectName: "bugReportTitleField"
                Layout.fillWidth: true
                enabled: !root.sending
                font.pixelSize: ThemeSizes.typeBodyL
                selectByMouse: true
                leftPadding: ThemeSizes.spaceL
                rightPadding: ThemeSizes.spaceL
                topPadding: ThemeSizes.spaceL
                bottomPadding: ThemeSizes.spaceL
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
                Layout.topMargin: ThemeSizes.spaceL
                Layout.bottomMargin: ThemeSizes.spaceXs
                horizontalAlignment: Text.AlignLeft
                text: SupportTexts.bugReportCategory
                font.pixelSize: ThemeSizes.typeBodyS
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
                // Its value: Orca reads a combo box's value from a text
                // interface only, which Qt Quick gives no button; it reads
                // the description after the role ("Category combo box. Bug").
                Accessible.description: text
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Keys.onSpacePressed: clicked()
                KeyNavigation.tab: descriptionField
                onClicked: categoryMenu.open()

                background: ControlFace {
                    control: categoryButton
                    radius: ThemeSizes.radiusL
                    hoverVeil: ThemeSizes.veil3xs.a
                    pressVeil: ThemeSizes.veilXs.a
                    color: ThemePalette.surfaceContainerHigh
                    border.width: 1
                    border.color: categoryButton.activeFocus ? ThemePalette.seed : ThemeSizes.veilL
                }

                contentItem: RowLayout {
                    spacing: ThemeSizes.spaceS

                    PlainLabel {
                        Layout.fillWidth: true
                        Layout.leftMargin: ThemeSizes.spaceL
                        horizontalAlignment: Text.AlignLeft
                        text: categoryButton.text
                        font.pixelSize: ThemeSizes.typeBodyL
                        color: categoryButton.enabled ? ThemePalette.onSurface : ThemePalette.onSurfaceVariant
                        elide: Text.ElideRight
                    }

                    SymbolIcon {
                        Layout.rightMargin: ThemeSizes.spaceL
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
                    title: SupportTexts.bugReportCategory
                    y: categoryButton.height
                    width: categoryButton.width
                    entries: root.form ? root.form.categories : []
                    currentCode: root.form ? root.form.category : ""
                    onChosen: code => { if (root.form) root.form.chooseCategory(code) }
                }
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: ThemeSizes.spaceL
                Layout.bottomMargin: ThemeSizes.spaceXs
                horizontalAlignment: Text.AlignLeft
                text: SupportTexts.bugReportWhatHappened
                font.pixelSize: ThemeSizes.typeBodyS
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
                font.pixelSize: ThemeSizes.typeBodyL
                selectByMouse: true
                leftPadding: ThemeSizes.spaceL
                rightPadding: ThemeSizes.spaceL
                topPadding: ThemeSizes.spaceL
                bottomPadding: ThemeSizes.spaceL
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

            PlainLabel {
                id: errorLine
                objectName: "bugReportError"
                Layout.fillWidth: true
                Layout.topMargin: ThemeSizes.spaceM
                visible: text !== ""
                horizontalAlignment: Text.AlignLeft
                text: root.form ? root.form.errorText : ""
                font.pixelSize: ThemeSizes.typeBodyS
                font.weight: Font.Bold
                color: ThemePalette.danger
                wrapMode: Text.Wrap

                Announcer {
                    text: errorLine.text
                }
            }

            ActionButton {
                id: sendButton
                objectName: "bugReportSend"
                Layout.fillWidth: true
                Layout.topMargin: ThemeSizes.space2xl
                kind: "filled"
                accent: ThemePalette.danger
                cornerRadius: ThemeSizes.radiusL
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
