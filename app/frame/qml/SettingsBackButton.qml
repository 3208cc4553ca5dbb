// The settings header's back button; its arrow points the reading way.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

ToolButton {
    id: button

    property string iconName: "arrow_back"
    property var callback: function () {}

    objectName: "settingsBackButton"
    implicitWidth: 48
    implicitHeight: 48
    Accessible.name: "back"
    contentItem: SymbolIcon {
        name: button.iconName
        size: 24
        color: ThemePalette.onSurface
        mirrored: button.LayoutMirroring.enabled
    }
    onClicked: callback()
}
