// The re-authentication dialog's error box: a warning mark and the text,
// announced as it shows or changes.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Rectangle {
    id: box

    property ReauthSheetState sheet: null

    objectName: "security_reauth_error"
    implicitHeight: errorRow.implicitHeight + 24
    radius: ThemeSizes.radiusL
    color: ThemePalette.errorContainer
    RowLayout {
        id: errorRow
        x: 12
        y: 12
        width: parent.width - 24
        spacing: ThemeSizes.spaceM
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 20
            implicitHeight: 20
            size: 20
            name: "warning"
            color: ThemePalette.onErrorContainer
        }
        PlainLabel {
            objectName: "security_reauth_error_text"
            Layout.fillWidth: true
            text: box.sheet ? box.sheet.errorText : ""
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            color: ThemePalette.onErrorContainer
            horizontalAlignment: Text.AlignLeft
        }
    }

    Announcer {
        text: box.sheet ? box.sheet.errorText : ""
    }
}
