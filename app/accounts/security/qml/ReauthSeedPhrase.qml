// The re-authentication dialog's recovery phrase: the phrase field, its hint,
// and the import and paste buttons.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

ColumnLayout {
    id: pane

    property ReauthSheetState sheet: null
    // The phrase field asks for the focus (the dialog opens on it).
    property alias fieldFocus: seedArea.focus

    spacing: ThemeSizes.spaceS

    TextArea {
        id: seedArea
        objectName: "security_reauth_seed_field"
        property string value: pane.sheet ? pane.sheet.recoveryPhrase : ""
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(96, implicitHeight)
        placeholderText: SecurityTexts.seedField
        wrapMode: TextEdit.Wrap
        font.pixelSize: ThemeSizes.typeBodyL
        color: ThemePalette.onSurface
        background: FieldFrame { field: seedArea }
        Accessible.name: SecurityTexts.seedField
        Component.onCompleted: text = value
        onValueChanged: if (text !== value) text = value
        onTextChanged: if (activeFocus && pane.sheet) pane.sheet.recoveryPhrase = text
    }
    Label {
        Layout.fillWidth: true
        text: SecurityTexts.seedHint
        font.pixelSize: ThemeSizes.typeBodyS
        wrapMode: Text.Wrap
        color: ThemePalette.onSurfaceVariant
        horizontalAlignment: Text.AlignLeft
    }
    Flow {
        Layout.fillWidth: true
        spacing: ThemeSizes.spaceS
        ActionButton {
            objectName: "security_reauth_seed_import_button"
            kind: "outlined"
            small: true
            glyph: "key"
            text: SecurityTexts.importFile
            enabled: pane.sheet !== null && !pane.sheet.busy && !pane.sheet.importing
            busy: pane.sheet !== null && pane.sheet.importing
            onClicked: pane.sheet.importRecoveryBackupAction()
        }
        ActionButton {
            objectName: "security_reauth_seed_paste_button"
            kind: "outlined"
            small: true
            text: SecurityTexts.pastePhrase
            enabled: pane.sheet !== null && !pane.sheet.busy && !pane.sheet.importing
            onClicked: pane.sheet.pasteRecoveryPhrase()
        }
    }
}
