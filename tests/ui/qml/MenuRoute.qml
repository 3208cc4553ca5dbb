// A page with a field and a button that opens the language menu, as the
// settings screen's language choice does.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: page
    property QtObject route: null
    property string chosen: "ru"
    color: ThemePalette.background

    Column {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        PlainLabel { objectName: "menuTitle"; text: "Tavin 5G: لا تتضمن باقة بيانات مدمجة" }
        ActionButton { objectName: "menuBefore"; kind: "tonal"; text: "Before" }
        ActionButton {
            id: opener
            objectName: "menuOpener"
            kind: "outlined"
            text: "Language"
            onClicked: menu.open()

            LanguageMenu {
                id: menu
                objectName: "menu"
                y: opener.height
                entries: [
                    { code: "", name: "System" },
                    { code: "en", name: "English" },
                    { code: "ru", name: "Русский" },
                    { code: "zh", name: "中文" },
                    { code: "ar", name: "العربية" }
                ]
                currentCode: page.chosen
                onChosen: code => page.chosen = code
            }
        }
    }
}
