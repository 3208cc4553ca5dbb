// The language choice: a button with the current language's name that opens
// the shared language menu ("System" first), the current one checked.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

Button {
    id: dropdown

    property string currentCode
    // [{code, name}]
    property var options: []
    property string tooltip
    signal chosen(string code)

    objectName: "languageDropdown"
    flat: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    implicitWidth: Math.min(150, Math.max(96, label.implicitWidth + arrow.width + 28))

    function nameOf(code) {
        for (var i = 0; i < options.length; ++i) {
            if (options[i].code === code)
                return options[i].name
        }
        return ""
    }

    background: Rectangle {
        radius: 12
        color: dropdown.down ? ThemePalette.surfaceContainerHigh : Qt.rgba(1, 1, 1, 0.05)
        border.color: Qt.rgba(1, 1, 1, 0.12)

        FocusRing {
            control: dropdown
            radius: parent.radius
        }
    }

    contentItem: Item {
        implicitHeight: Math.max(label.implicitHeight, arrow.height)

        Label {
            id: label
            anchors.left: parent.left
            anchors.right: arrow.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: dropdown.nameOf(dropdown.currentCode)
            font.pixelSize: 14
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
        y: dropdown.height
        x: dropdown.mirrored ? 0 : dropdown.width - width
        entries: dropdown.options
        currentCode: dropdown.currentCode
        onChosen: code => dropdown.chosen(code)
    }
}
