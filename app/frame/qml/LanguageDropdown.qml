// The language choice: a button with the current language's name that opens
// the list of languages ("System" first), the current one checked.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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

    ToolTip {
        visible: dropdown.hovered && !menu.visible && dropdown.tooltip !== ""
        delay: 600
        text: dropdown.tooltip
        contentItem: Label {
            text: dropdown.tooltip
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
        objectName: "languageMenu"
        y: dropdown.height
        Material.background: ThemePalette.surfaceContainerHigh

        Repeater {
            model: dropdown.options

            MenuItem {
                required property var modelData
                // Popups lie in the window overlay, outside the mirrored tree.
                LayoutMirroring.enabled: AppTexts.rightToLeft
                LayoutMirroring.childrenInherit: true
                id: entry
                text: modelData.name
                checkable: true
                checked: modelData.code === dropdown.currentCode
                onTriggered: dropdown.chosen(modelData.code)
                // A check mark before the current entry only.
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
