// The list of languages both language selectors open: an opaque box of
// painted rows, a check mark before the current one. It behaves as a menu:
// opening focuses the current row, Up and Down (Home, End) move, Space, Enter
// and Return pick, Escape closes the menu only (not the route under it), and
// the focus goes back to the opener (the menu's parent) with its ring when
// the keyboard opened it. The rows are checkable menu items, the current one
// checked. A choice closes it and then reports the code; a press outside
// closes it too.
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
    // What a screen reader calls the menu ("Language").
    property string title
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

    // Opened from the keyboard: the rows and then the opener show their rings.
    property bool byKeyboard: false
    // The opener: any control (its `visualFocus` tells a keyboard opening).
    readonly property var opener: parent
    onAboutToShow: {
        byKeyboard = opener !== null && opener.visualFocus === true
        AccessibleStates.describe(contentItem.parent, Accessible.PopupMenu, title)
    }
    onOpened: {
        const list = rows()
        const current = list.find(row => row.current) || list[0]
        if (current)
            current.forceActiveFocus(byKeyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)
    }
    onClosed: {
        if (opener && opener.visible && opener.enabled)
            opener.forceActiveFocus(byKeyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)
    }

    function rows() {
        const list = []
        const children = contentItem ? contentItem.children : []
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName.startsWith("languageMenuEntry"))
                list.push(children[i])
        }
        return list
    }

    // Moves the focus from `row` by `step` rows, round at both ends.
    function move(row, step) {
        const list = rows()
        if (list.length === 0)
            return
        const at = list.indexOf(row)
        const next = step === Infinity ? list.length - 1 : step === -Infinity ? 0 : (at + step + list.length) % list.length
        list[next].forceActiveFocus(Qt.TabFocusReason)
    }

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
        // A menu item, checked while current: kept over the button's own (accessible_states.h).
        readonly property int accessibleRole: Accessible.MenuItem
        readonly property bool accessibleChecked: current
        Accessible.role: Accessible.MenuItem
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: current
        Keys.onReturnPressed: entry.clicked()
        Keys.onEnterPressed: entry.clicked()
        Keys.onUpPressed: menu.move(entry, -1)
        Keys.onDownPressed: menu.move(entry, 1)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                menu.move(entry, event.key === Qt.Key_Home ? -Infinity : Infinity)
                event.accepted = true
            }
        }
        // Escape is the menu's: the window's Escape shortcut (which closes
        // the route under it) never sees it.
        Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
        Keys.onEscapePressed: menu.close()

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
                    Component.onCompleted: TextDirection.follow(this)
                }
            }
        }
    }
}
