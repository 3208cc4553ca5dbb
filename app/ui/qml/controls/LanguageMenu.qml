// The list of languages both language selectors open: an opaque box of
// painted rows, a check mark before the current one. A choice closes it
// and then reports the code; Escape or a press outside closes it too.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Popup {
    id: menu

    // [{code, name}]
    property var entries: []
    property string currentCode
    property bool rightToLeft: AppTexts.rightToLeft
    signal chosen(string code)

    padding: ThemeSizes.spaceXs
    // Kept inside the window, 8 px from its edges.
    margins: ThemeSizes.spaceS
    modal: false
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // No fade or scale: a half-transparent menu would show the page through.
    enter: Transition {}
    exit: Transition {}
    implicitWidth: Math.max(180, implicitContentWidth + leftPadding + rightPadding)

    background: Rectangle {
        radius: ThemeSizes.radiusS
        color: ThemePalette.surfaceContainerHigh
        border.color: ThemeSizes.veilM
    }

    contentItem: ColumnLayout {
        spacing: 0
        LayoutMirroring.enabled: menu.rightToLeft
        LayoutMirroring.childrenInherit: true

        // Rows only while shown: the names in their own scripts would load
        // fallback fonts (the CJK one among them) for a menu nobody opened.
        Repeater {
            model: menu.visible ? menu.entries : []

            Entry {
                required property var modelData
                required property int index

                objectName: "languageMenuEntry" + index
                code: modelData.code
                text: modelData.name
                current: modelData.code === menu.currentCode
                onClicked: {
                    menu.close()
                    menu.chosen(code)
                }
            }
        }
    }

    // One row. A component of its own: ids inside the deferred contentItem
    // would make it immediate.
    component Entry: AbstractButton {
        id: entry

        property string code
        property bool current

        Layout.fillWidth: true
        implicitHeight: 44
        implicitWidth: implicitContentWidth + 24
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.MenuItem
        Accessible.checked: current
        Keys.onReturnPressed: entry.clicked()
        Keys.onEnterPressed: entry.clicked()

        background: Rectangle {
            radius: ThemeSizes.radiusXs
            // Opaque in every state: nothing of the page shows through.
            color: entry.down ? Qt.lighter(ThemePalette.surfaceContainerHigh, 1.45)
                 : entry.hovered ? Qt.lighter(ThemePalette.surfaceContainerHigh, 1.25)
                 : ThemePalette.surfaceContainerHigh

            FocusRing {
                control: entry
                radius: parent.radius
            }
        }

        contentItem: Item {
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: ThemeSizes.spaceL
                anchors.rightMargin: ThemeSizes.spaceL
                spacing: ThemeSizes.spaceL

                SymbolIcon {
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    name: "check"
                    size: 20
                    color: ThemePalette.primary
                    opacity: entry.current ? 1 : 0
                }

                Text {
                    Layout.fillWidth: true
                    text: entry.text
                    textFormat: Text.PlainText
                    font.pixelSize: ThemeSizes.typeBodyL
                    color: ThemePalette.onSurface
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
