// The language choice of the sign-in screen: a pill with the language icon,
// the effective language code and an arrow; the shared language menu lists
// "System" and the four languages, a check mark before the current entry.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

AbstractButton {
    id: selector

    signal chosen(string code)

    objectName: "auth_language_selector"
    implicitHeight: 36
    implicitWidth: implicitContentWidth + 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // Kept over the button role Qt gives it (accessible_states.h).
    readonly property int accessibleRole: Accessible.ButtonMenu
    Accessible.role: Accessible.ButtonMenu
    // "Language", and the entry the menu has checked as its value.
    Accessible.name: SignInTexts.language
    Accessible.description: currentName

    readonly property var entries: [
        { code: "", name: SignInTexts.systemLanguage },
        { code: "en", name: "English" },
        { code: "ru", name: "Русский" },
        { code: "zh", name: "中文" },
        { code: "ar", name: "العربية" }
    ]
    readonly property string currentName: {
        const current = entries.find(entry => entry.code === SignInTexts.chosenLanguage)
        return current ? current.name : ""
    }

    background: ControlFace {
        radius: height / 2
        color: selector.down ? ThemeSizes.veilL : Qt.rgba(1, 1, 1, selector.hovered ? 0.10 : 0.06)
        border.color: ThemeSizes.veilL
    }

    contentItem: Face {}

    // The icon, the code and the arrow, centred. A component of its own: ids
    // inside the deferred contentItem would make it immediate.
    component Face: Item {
        implicitWidth: row.implicitWidth

        Row {
            id: row
            anchors.centerIn: parent
            spacing: ThemeSizes.spaceXs

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "language"
                size: 18
                color: ThemePalette.onSurface
            }

            PlainLabel {
                objectName: "languageCode"
                anchors.verticalCenter: parent.verticalCenter
                text: SignInTexts.languageCode.toUpperCase()
                font.pixelSize: ThemeSizes.typeBodyS
                font.weight: Font.Bold
                color: ThemePalette.onSurface
            }

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "expand_more"
                size: 16
                color: ThemePalette.onSurfaceVariant
            }
        }
    }

    onClicked: menu.open()

    HintToolTip {
        visible: selector.hovered && !menu.visible
        text: SignInTexts.language
    }

    LanguageMenu {
        id: menu
        objectName: "signInLanguageMenu"
        y: selector.height + 4
        x: selector.mirrored ? 0 : selector.width - width
        title: SignInTexts.language
        entries: selector.entries
        currentCode: SignInTexts.chosenLanguage
        rightToLeft: SignInTexts.rightToLeft
        onChosen: code => selector.chosen(code)
    }
}
