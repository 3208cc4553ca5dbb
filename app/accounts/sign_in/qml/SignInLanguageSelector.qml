// The language choice of the sign-in screen: a pill with the language icon,
// the effective language code and an arrow; its menu lists "System" and the
// four languages, a check mark before the current entry.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

AbstractButton {
    id: selector

    signal chosen(string code)

    objectName: "auth_language_selector"
    implicitHeight: 36
    implicitWidth: row.implicitWidth + 24
    hoverEnabled: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: SignInTexts.language

    readonly property var entries: [
        { code: "", name: SignInTexts.systemLanguage },
        { code: "en", name: "English" },
        { code: "ru", name: "Русский" },
        { code: "zh", name: "中文" },
        { code: "ar", name: "العربية" }
    ]

    background: Rectangle {
        radius: height / 2
        color: selector.down ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(1, 1, 1, selector.hovered ? 0.10 : 0.06)
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "language"
                size: 18
                color: ThemePalette.onSurface
            }

            Label {
                objectName: "languageCode"
                anchors.verticalCenter: parent.verticalCenter
                text: SignInTexts.languageCode.toUpperCase()
                font.pixelSize: 13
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

    ToolTip {
        visible: selector.hovered && !menu.visible
        delay: 600
        text: SignInTexts.language
        contentItem: Label {
            text: SignInTexts.language
            font.pixelSize: 12
            color: ThemePalette.inverseOnSurface
        }
        background: Rectangle {
            radius: 6
            color: ThemePalette.inverseSurface
        }
    }

    Menu {
        id: menu
        objectName: "signInLanguageMenu"
        y: selector.height + 4
        x: selector.mirrored ? 0 : selector.width - width
        Material.background: ThemePalette.surfaceContainerHigh

        Repeater {
            model: selector.entries

            MenuItem {
                id: entry
                required property var modelData
                // Popups lie in the window overlay, outside the mirrored tree.
                LayoutMirroring.enabled: SignInTexts.rightToLeft
                LayoutMirroring.childrenInherit: true
                text: modelData.name
                checkable: true
                checked: modelData.code === SignInTexts.chosenLanguage
                onTriggered: selector.chosen(modelData.code)
                indicator: SymbolIcon {
                    x: entry.mirrored ? entry.width - width - entry.rightPadding : entry.leftPadding
                    y: (entry.height - height) / 2
                    name: "check"
                    size: 20
                    color: ThemePalette.primary
                    visible: entry.checked
                }
            }
        }
    }
}
