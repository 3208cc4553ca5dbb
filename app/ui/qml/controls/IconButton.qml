// A round button with one glyph: a painted SymbolIcon (`glyph`) or a symbol
// of the installed DejaVu Sans (`character`); an optional tooltip. Its
// accessible name is the tooltip: a button without one sets Accessible.name
// to what it does, in the current language.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

AbstractButton {
    id: button

    property string glyph
    property string character
    property int glyphSize: 24
    property color color: ThemePalette.onSurface
    property string tooltip
    // A click hides the tooltip until the pointer leaves the button: it would
    // otherwise stay over what the click changed. A button hidden meanwhile
    // (a spinner in its place) keeps it hidden when it comes back.
    property bool tooltipDismissed: false

    implicitWidth: 48
    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    onPressed: tooltipDismissed = true
    onHoveredChanged: if (!hovered && visible) tooltipDismissed = false
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: Rectangle {
        radius: Math.min(width, height) / 2
        color: "white"
        opacity: !button.enabled ? 0 : button.down ? 0.14 : (button.hovered ? 0.08 : 0)
    }

    contentItem: Item {
        opacity: button.enabled ? 1 : 0.38

        SymbolIcon {
            anchors.centerIn: parent
            visible: button.glyph !== ""
            name: button.glyph
            size: button.glyphSize
            color: button.color
            mirrored: button.LayoutMirroring.enabled
        }

        GlyphText {
            anchors.centerIn: parent
            visible: button.character !== ""
            size: button.glyphSize
            glyph: button.character
            color: button.color
        }
    }

    FocusRing {
        control: button
        radius: Math.min(width, height) / 2
    }

    HintToolTip {
        visible: button.hovered && button.tooltip !== "" && !button.tooltipDismissed
        text: button.tooltip
    }
}
