// The control set under the keyboard and on the software scene graph: Space,
// Enter and Return activate, Tab walks the controls and the focus ring shows
// on the focused one only, a disabled control neither activates nor loses
// its painted look; a PressableFace clicks on a tap and the keys, turns over
// when checkable, and draws its ring round its painted shape.
import QtQuick
import QtTest
import Tavin.Settings
import Tavin.Ui

ThemeRoot {
    id: root
    width: 420
    height: 480

    Column {
        x: 20
        y: 20
        spacing: 12

        ActionButton { id: filled; objectName: "filled"; text: "Filled"; glyph: "send" }
        ActionButton { id: tonal; objectName: "tonal"; kind: "tonal"; pill: true; small: true; text: "Tonal" }
        ActionButton { id: outlined; objectName: "outlined"; kind: "outlined"; text: "Outlined"; busy: true }
        Row {
            spacing: 12
            IconButton { id: icon; objectName: "icon"; glyph: "close"; tooltip: "Close" }
            Chip { id: chip; objectName: "chip"; text: "Chip" }
        }
        ActionButton { id: disabled; objectName: "disabled"; text: "Disabled"; enabled: false }
        Row {
            spacing: 12
            PressableFace {
                id: circle
                objectName: "circle"
                width: 64
                height: 64
                ringRadius: 32
                text: "Connect"
                Rectangle { anchors.fill: parent; radius: 32; color: ThemePalette.seed }
            }
            PressableFace {
                id: row
                objectName: "row"
                width: 160
                height: 48
                checkable: true
                text: "Firefox"
                PlainLabel { anchors.centerIn: parent; text: "Firefox" }
            }
            PressableFace { id: offFace; objectName: "offFace"; width: 48; height: 48; text: "Off"; enabled: false }
        }
    }

    SignalSpy { id: filledClicks; target: filled; signalName: "clicked" }
    SignalSpy { id: iconClicks; target: icon; signalName: "clicked" }
    SignalSpy { id: chipClicks; target: chip; signalName: "clicked" }
    SignalSpy { id: disabledClicks; target: disabled; signalName: "clicked" }
    SignalSpy { id: circleClicks; target: circle; signalName: "clicked" }
    SignalSpy { id: rowClicks; target: row; signalName: "clicked" }
    SignalSpy { id: offClicks; target: offFace; signalName: "clicked" }

    function ringOf(item) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.objectName === "focusRing")
                return child
            var found = ringOf(child)
            if (found)
                return found
        }
        return null
    }

    // The colour at a point of a control (grabImage of an item crops at the
    // item's position in its parent, not in the window: grab the root).
    function pixelAt(control, x, y) {
        var p = control.mapToItem(root, x, y)
        return testCase.grabImage(root).pixel(Math.round(p.x), Math.round(p.y))
    }

    TestCase {
        id: testCase
        name: "Controls"
        when: windowShown

        function init() {
            filledClicks.clear(); iconClicks.clear(); chipClicks.clear(); disabledClicks.clear()
            circleClicks.clear(); rowClicks.clear(); offClicks.clear()
        }

        function test_spaceEnterAndReturnActivate_data() {
            return [
                { tag: "button", control: filled, spy: filledClicks },
                { tag: "icon button", control: icon, spy: iconClicks },
                { tag: "chip", control: chip, spy: chipClicks },
                { tag: "pressable face", control: circle, spy: circleClicks },
                { tag: "checkable face", control: row, spy: rowClicks }
            ]
        }

        function test_spaceEnterAndReturnActivate(data) {
            data.control.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            compare(data.spy.count, 3)
        }

        function test_tabMovesFocusAndTheRingFollows() {
            filled.forceActiveFocus(Qt.TabFocusReason)
            var order = [filled, tonal, outlined, icon, chip, circle, row]
            for (var i = 0; i < order.length; ++i) {
                verify(order[i].activeFocus, "focus on " + order[i].objectName)
                for (var j = 0; j < order.length; ++j)
                    compare(ringOf(order[j]).visible, i === j, "ring of " + order[j].objectName + " at step " + i)
                keyClick(Qt.Key_Tab)
            }
            // The disabled button is skipped: Tab wraps to the first.
            verify(filled.activeFocus)
        }

        function test_ringShowsOnThePixels() {
            waitForRendering(root)
            var edge = root.pixelAt(filled, 1, filled.height / 2)
            verify(!Qt.colorEqual(edge, ThemePalette.focusRing))
            filled.forceActiveFocus(Qt.TabFocusReason)
            waitForRendering(root)
            var ring = root.pixelAt(filled, 1, filled.height / 2)
            verify(Qt.colorEqual(ring, ThemePalette.focusRing), "ring colour at the edge, got " + ring)
            // Focus from a click shows no ring: only keyboard focus does.
            tonal.forceActiveFocus(Qt.MouseFocusReason)
            verify(!ringOf(tonal).visible)
        }

        function test_disabledLooksDisabledAndDoesNotActivate() {
            disabled.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            mouseClick(disabled)
            compare(disabledClicks.count, 0)
            waitForRendering(root)
            // The grey fill is painted (not the page behind, not the accent).
            var fill = root.pixelAt(disabled, disabled.width - 6, disabled.height / 2)
            verify(!Qt.colorEqual(fill, ThemePalette.background), "fill " + fill)
            verify(!Qt.colorEqual(fill, ThemePalette.seed), "fill " + fill)
            var image = grabImage(root)
            var lit = 0
            for (var x = 0; x < disabled.width; ++x) {
                var p = disabled.mapToItem(root, x, disabled.height / 2)
                if (image.red(Math.round(p.x), Math.round(p.y)) > Qt.color(fill).r * 255 + 30)
                    ++lit
            }
            verify(lit > 2, "the label is drawn")
        }

        function test_pressableFaceTapsTurnsOverAndSkipsWhenDisabled() {
            mouseClick(circle)
            compare(circleClicks.count, 1)
            verify(!row.checked)
            mouseClick(row)
            verify(row.checked)
            row.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            verify(!row.checked)
            row.activate()
            verify(row.checked)
            compare(rowClicks.count, 3)
            row.checked = false
            mouseClick(offFace)
            offFace.activate()
            compare(offClicks.count, 0)
        }

        function test_pressableFaceRoleNameAndRing() {
            compare(circle.Accessible.role, Accessible.Button)
            compare(row.Accessible.role, Accessible.CheckBox)
            compare(circle.Accessible.name, "Connect")
            compare(ringOf(circle).radius, 32)
            // The ring lies over the painted content, inside the face.
            circle.forceActiveFocus(Qt.TabFocusReason)
            waitForRendering(root)
            verify(ringOf(circle).visible)
            var top = root.pixelAt(circle, circle.width / 2, 1)
            verify(Qt.colorEqual(top, ThemePalette.focusRing), "ring colour at the top, got " + top)
            // The corner outside the round ring keeps the page behind it.
            var corner = root.pixelAt(circle, 1, 1)
            verify(!Qt.colorEqual(corner, ThemePalette.focusRing), "corner " + corner)
        }

        function test_filledFillIsTheAccent() {
            waitForRendering(root)
            verify(Qt.colorEqual(root.pixelAt(filled, filled.width - 6, filled.height / 2), ThemePalette.seed))
        }
    }
}
