// The language choice: a button with the current language's name that opens
// the shared language menu ("System" first), the current one checked. A
// screen reader hears it as "Language, <the current choice>".
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Frame

AbstractButton {
    id: dropdown

    property string currentCode
    // [{code, name}]
    property var options: []
    property string tooltip
    readonly property string currentName: nameOf(currentCode)
    signal chosen(string code)

    objectName: "languageDropdown"
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Kept over the button role Qt gives it (accessible_states.h).
    readonly property int accessibleRole: Accessible.ButtonMenu
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: SettingsTexts.languageButtonName.arg(currentName)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // The flat button's metrics it had as a Controls button.
    topInset: 6
    bottomInset: 6
    topPadding: ThemeSizes.spaceL
    bottomPadding: ThemeSizes.spaceL
    horizontalPadding: ThemeSizes.spaceS
    implicitWidth: Math.min(150, Math.max(96, implicitContentWidth + 28))
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    function nameOf(code) {
        for (var i = 0; i < options.length; ++i) {
            if (options[i].code === code)
                return options[i].name
        }
        return ""
    }

    background: ControlFace {
        radius: ThemeSizes.radiusL
        color: dropdown.down ? ThemePalette.surfaceContainerHigh : ThemeSizes.veil2xs
        border.color: ThemeSizes.veilM
    }

    contentItem: Face {
        text: dropdown.currentName
    }

    // The language's name and the arrow. A component of its own: ids inside
    // the deferred contentItem would make it immediate.
    component Face: Item {
        property string text

        // The name's full width and the arrow: the button's width follows it.
        implicitWidth: label.implicitWidth + arrow.width
        implicitHeight: Math.max(label.implicitHeight, arrow.height)

        PlainLabel {
            id: label
            anchors.left: parent.left
            anchors.right: arrow.left
            anchors.rightMargin: ThemeSizes.space2xs
            anchors.verticalCenter: parent.verticalCenter
            text: parent.text
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.Medium
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }

        SymbolIcon {
            id: arrow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "expand_more"
            size: 18
            color: ThemePalette.onSurfaceVariant
        }
    }

    onClicked: menu.open()

    HintToolTip {
        visible: dropdown.hovered && !menu.visible && dropdown.tooltip !== ""
        text: dropdown.tooltip
    }

    LanguageMenu {
        id: menu
        objectName: "languageMenu"
        title: SettingsTexts.language
        y: dropdown.height
        x: dropdown.mirrored ? 0 : dropdown.width - width
        entries: dropdown.options
        currentCode: dropdown.currentCode
        onChosen: code => dropdown.chosen(code)
    }
}
