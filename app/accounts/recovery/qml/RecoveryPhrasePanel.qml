// The recovery phrase section of the sign-in form: in registration the new
// phrase with copy, new phrase, export and the "saved" confirmation; in
// sign-in the editable cells with import and paste.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

ColumnLayout {
    id: panel

    property SignInFormState form: null
    property bool registering: false
    readonly property bool idle: form && !form.busy

    spacing: ThemeSizes.spaceL

    // Registration: everything inside one bordered panel.
    Rectangle {
        objectName: "seedRegisterPanel"
        visible: panel.registering
        Layout.fillWidth: true
        implicitHeight: registerColumn.implicitHeight + 32
        radius: ThemeSizes.radius2xl
        color: "transparent"
        border.color: ThemeSizes.veilXl
        border.width: 1

        ColumnLayout {
            id: registerColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: ThemeSizes.spaceL

            Label {
                Layout.fillWidth: true
                text: SignInTexts.rpSaveHeading
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.DemiBold
                color: ThemePalette.onSurface
                horizontalAlignment: Text.AlignLeft
            }
            RecoveryWordGrid {
                objectName: "seedRegisterGrid"
                Layout.fillWidth: true
                readOnly: true
                words: panel.form ? panel.form.recoveryWords : []
            }
            // Latin words and numbers: always left to right, also in Arabic.
            TextEdit {
                objectName: "seedPhraseDisplay"
                LayoutMirroring.enabled: false
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                text: panel.form ? panel.form.recoveryPhraseDisplay : ""
                color: ThemePalette.onSurfaceVariant
                selectionColor: ThemePalette.seed
                font.family: "monospace"
                font.pixelSize: ThemeSizes.typeBodyS
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignLeft
            }
            Flow {
                Layout.fillWidth: true
                spacing: ThemeSizes.spaceS

                ActionButton {
                    kind: "tonal"
                    pill: true
                    small: true
                    objectName: "seed_clipboard_copy_button"
                    text: SignInTexts.rpCopy
                    enabled: panel.idle
                    onClicked: panel.form.copyRecoveryPhrase()
                }
                ActionButton {
                    kind: "tonal"
                    pill: true
                    small: true
                    objectName: "seedNewPhraseButton"
                    text: SignInTexts.rpNewPhrase
                    enabled: panel.idle
                    onClicked: panel.form.regenerateRecoveryPhrase()
                }
                ActionButton {
                    kind: "tonal"
                    pill: true
                    small: true
                    objectName: "seed_backup_save_button"
                    text: SignInTexts.rpExport
                    enabled: panel.idle
                    onClicked: panel.form.exportRecoveryBackupAction()
                }
            }
            PlainLabel {
                objectName: "seedSavedPath"
                Layout.fillWidth: true
                visible: panel.form && panel.form.savedBackupPath !== ""
                // The path isolated, so a right-to-left text keeps its slashes in place.
                text: SignInTexts.rpSavedPath + AppTexts.isolated(panel.form ? panel.form.savedBackupPath : "")
                font.pixelSize: ThemeSizes.typeCaption
                wrapMode: Text.WrapAnywhere
                color: ThemePalette.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
            }
            CheckBox {
                objectName: "seed_saved_checkbox"
                Layout.fillWidth: true
                leftPadding: 0
                rightPadding: 0
                text: SignInTexts.rpSavedCheckbox
                Accessible.name: text
                font.capitalization: Font.MixedCase
                checked: panel.form ? panel.form.phraseSaved : false
                onToggled: panel.form.phraseSaved = checked
            }
        }
    }

    // Sign-in.
    Label {
        visible: !panel.registering
        Layout.fillWidth: true
        text: SignInTexts.rpEnterHeading
        font.pixelSize: ThemeSizes.typeBodyL
        font.weight: Font.DemiBold
        color: ThemePalette.onSurface
        horizontalAlignment: Text.AlignLeft
    }
    RecoveryWordGrid {
        objectName: "seedSignInGrid"
        visible: !panel.registering
        Layout.fillWidth: true
        words: panel.form ? panel.form.recoveryWords : []
        onWordEdited: function (index, text) { panel.form.recoveryWordChanged(index, text) }
    }
    Flow {
        visible: !panel.registering
        Layout.fillWidth: true
        spacing: ThemeSizes.spaceS

        ActionButton {
            kind: "tonal"
            pill: true
            small: true
            objectName: "seed_backup_import_button"
            text: SignInTexts.rpImport
            enabled: panel.idle
            onClicked: panel.form.importRecoveryBackupAction()
        }
        ActionButton {
            kind: "tonal"
            pill: true
            small: true
            objectName: "seed_clipboard_paste_button"
            text: SignInTexts.rpPaste
            enabled: panel.idle
            onClicked: panel.form.pasteRecoveryPhrase()
        }
    }
    Label {
        visible: !panel.registering
        Layout.fillWidth: true
        text: SignInTexts.rpPasteHint
        font.pixelSize: ThemeSizes.typeBodyS
        wrapMode: Text.Wrap
        color: ThemePalette.onSurfaceVariant
        horizontalAlignment: Text.AlignLeft
    }
}
