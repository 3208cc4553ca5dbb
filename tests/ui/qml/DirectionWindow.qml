// A text in Arabic that starts with Latin letters, three times: in a
// PlainLabel, and in plain Labels with and without the right-to-left mark
// before it (what right-to-left and left-to-right layouts of it look like).
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

ThemeRoot {
    id: root
    width: 420
    height: 240

    property alias host: nav.host
    property string mixed: "Tavin 5G: لا تتضمن باقة بيانات مدمجة"

    NavigationHost {
        id: nav
        anchors.fill: parent
        initialItem: Column {
            spacing: 8
            PlainLabel { objectName: "label"; width: 400; height: 32; text: root.mixed; horizontalAlignment: Text.AlignLeft }
            Label { objectName: "rightToLeft"; width: 400; height: 32; text: "\u200F" + root.mixed; textFormat: Text.PlainText; horizontalAlignment: Text.AlignLeft }
            Label { objectName: "leftToRight"; width: 400; height: 32; text: root.mixed; textFormat: Text.PlainText; horizontalAlignment: Text.AlignLeft }
            PlainLabel { objectName: "latin"; width: 400; height: 32; text: "someone@example.com!" }
        }
    }
}
