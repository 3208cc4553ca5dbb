// The settings header's back button; its arrow points the reading way.
import QtQuick
import Tavin.Ui
import Tavin.Frame

IconButton {
    property string iconName: "arrow_back"
    property var callback: function () {}

    objectName: "settingsBackButton"
    glyph: iconName
    glyphSize: 36
    Accessible.name: SettingsTexts.back
    onClicked: callback()
}
