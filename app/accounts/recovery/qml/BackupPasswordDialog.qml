// Route "accounts.backupPassword": the password of an encrypted backup, for export
// or import. A tap outside closes it like Cancel; the field is emptied on
// every close.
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
    readonly property string title: root.forImport ? SignInTexts.bkImportTitle : SignInTexts.bkExportTitle
    objectName: "backupPasswordDialog"

    property RouteContext route: null
    property bool forImport: false
    readonly property bool acceptable: field.text.trim().length >= 8

    implicitHeight: column.implicitHeight + 48

    function finish(withText) {
        const text = field.text
        field.text = ""
        if (!route)
            return
        if (withText)
            route.close(text)
        else
            route.dismiss()
    }

    Component.onDestruction: field.text = ""

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: ThemeSizes.space2xl

        Label {
            Layout.fillWidth: true
            text: root.forImport ? SignInTexts.bkImportTitle : SignInTexts.bkExportTitle
            font.pixelSize: ThemeSizes.typeHeadline
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            color: ThemePalette.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            Layout.fillWidth: true
            text: root.forImport ? SignInTexts.bkImportText : SignInTexts.bkExportText
            font.pixelSize: ThemeSizes.typeBodyL
            wrapMode: Text.Wrap
            color: ThemePalette.onSurfaceVariant
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: -12
            text: SignInTexts.bkPasswordLabel
            font.pixelSize: ThemeSizes.typeBodyS
            color: ThemePalette.onSurfaceVariant
            horizontalAlignment: Text.AlignLeft
        }
        TextField {
            id: field
            objectName: "backupPasswordField"
            Accessible.name: SignInTexts.bkPasswordLabel
            // Kept where Qt clears the name of a password field (accessible_states.h).
            readonly property string accessibleName: SignInTexts.bkPasswordLabel
            Layout.fillWidth: true
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            horizontalAlignment: TextInput.AlignLeft
            focus: true
            onAccepted: {
                // Enter confirms with the trimmed text, only once it is long enough.
                if (root.acceptable) {
                    field.text = field.text.trim()
                    root.finish(true)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceS

            Item { Layout.fillWidth: true }
            ActionButton {
                objectName: "backupPasswordCancel"
                kind: "text"
                small: true
                implicitHeight: 48
                topInset: 6
                bottomInset: 6
                horizontalPadding: ThemeSizes.spaceS
                text: SignInTexts.bkCancel
                onClicked: root.finish(false)
            }
            ActionButton {
                objectName: "backupPasswordConfirm"
                small: true
                pill: true
                implicitHeight: 48
                topInset: 6
                bottomInset: 6
                cornerRadius: ThemeSizes.radius3xl
                text: root.forImport ? SignInTexts.bkOpenFile : SignInTexts.bkChooseFile
                enabled: root.acceptable
                onClicked: root.finish(true)
            }
        }
    }
}
