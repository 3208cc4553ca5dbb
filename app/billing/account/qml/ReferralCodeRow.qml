// A row of the referral card that copies its value: an icon, the label and,
// at the end, the value with a copy button, or the placeholder and an empty
// slot while there is nothing to copy (then nothing reacts). The whole row is
// the tap target.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

AbstractButton {
    id: row

    property string glyph: "key"
    property string label
    // What the row shows (the code, the shortened link).
    property string value
    property string placeholder
    property string copyLabel
    property bool divider: true
    // Something to copy; by default a value that is not blank.
    property bool active: value.trim() !== ""
    property string copyIconName: "profile_referral_code_copy_icon"

    signal copy()

    enabled: active
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 56 + (divider ? 1 : 0)
    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onReturnPressed: if (enabled) copy()
    Keys.onEnterPressed: if (enabled) copy()
    onClicked: copy()

    background: ControlFace {
        radius: ThemeSizes.radiusM
        color: "transparent"
        hoverVeil: ThemeSizes.veil2xs.a
        pressVeil: ThemeSizes.veilS.a
        Rectangle {
            visible: row.divider
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: ThemeSizes.veilXs
        }
    }

    contentItem: RowLayout {
        spacing: ThemeSizes.spaceM
        SymbolIcon {
            name: row.glyph
            size: 20
            color: ThemePalette.onSurfaceVariant
        }
        PlainLabel {
            text: row.label
            font.pixelSize: ThemeSizes.typeBody
            color: ThemePalette.onSurfaceVariant
            elide: Text.ElideRight
            Layout.maximumWidth: row.width * 0.45
        }
        PlainLabel {
            objectName: row.copyIconName + "_value"
            Layout.fillWidth: true
            text: row.active ? row.value : row.placeholder
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.DemiBold
            color: row.active ? ThemePalette.onSurface : ThemePalette.onSurfaceVariant
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
        }
        Item {
            implicitWidth: 40
            implicitHeight: 40
            IconButton {
                objectName: row.copyIconName
                anchors.fill: parent
                visible: row.active
                glyph: "content_copy"
                glyphSize: 20
                tooltip: row.copyLabel
                onClicked: row.copy()
            }
        }
    }
}
