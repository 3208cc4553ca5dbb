// The one button of the screens: filled in the accent colour, tonal,
// outlined or text; rounded corners or a pill; an optional glyph that a
// progress ring replaces while busy. Space, Enter and Return activate it.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

AbstractButton {
    id: button

    // "filled", "tonal", "outlined" or "text".
    property string kind: "filled"
    property bool pill: false
    // 40 high with a 14 px demi-bold label, as the flows' secondary buttons.
    property bool small: false
    // A SymbolIcon name.
    property string glyph
    property int glyphSize: 20
    property bool busy: false
    // The progress ring's object name, for tests.
    property string busyRingName: objectName + "BusyRing"
    property int fontSize: small ? ThemeSizes.typeBody : ThemeSizes.typeBodyL
    // More than one: the label wraps onto up to that many lines.
    property int maximumLineCount: 1
    property int fontWeight: small ? Font.DemiBold : kind === "filled" ? Font.Bold : Font.Medium
    // The fill of a filled button (a provider's own colour).
    property color accent: ThemePalette.seed
    property color contentColor: !enabled ? ThemeSizes.ink2xs
                                 : kind === "filled" ? "white"
                                 : kind === "tonal" ? ThemePalette.onSurface : ThemePalette.primary
    property color outlineColor: enabled ? ThemePalette.outline : ThemeSizes.veilL
    property real outlineWidth: 1
    property real cornerRadius: pill ? height / 2 : ThemeSizes.radiusL

    readonly property bool showsGlyph: glyph !== "" || busy

    implicitHeight: small ? 40 : 48
    horizontalPadding: small ? ThemeSizes.space2xl : ThemeSizes.space4xl
    implicitWidth: Math.max(small ? 64 : 120, implicitContentWidth + leftPadding + rightPadding)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // A repeated action (one per row) sets Accessible.name to say which row
    // it acts on ("Remove Pixel 8"); disabled and busy are reported from the
    // button's own state (accessible_states.h).
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: Rectangle {
        radius: button.cornerRadius
        color: {
            if (button.kind === "filled")
                return button.enabled ? button.accent : ThemeSizes.veilM
            if (button.kind === "tonal")
                return button.enabled ? ThemePalette.surfaceContainerHigh : ThemeSizes.veil2xs
            return "transparent"
        }
        border.width: button.kind === "outlined" ? button.outlineWidth : button.kind === "tonal" ? 1 : 0
        border.color: button.kind === "tonal" ? ThemeSizes.veilM : button.outlineColor

        // Hover and press lighten whatever the fill.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: !button.enabled ? 0 : button.down ? 0.14 : (button.hovered ? 0.06 : 0)
        }

        FocusRing {
            control: button
            radius: parent.radius
        }
    }

    contentItem: Face {
        text: button.text
        glyph: button.glyph
        glyphSize: button.glyphSize
        busy: button.busy
        busyRingName: button.busyRingName
        color: button.contentColor
        fontSize: button.fontSize
        fontWeight: button.fontWeight
        maximumLineCount: button.maximumLineCount
        mirrored: button.LayoutMirroring.enabled
    }

    // The glyph (or the progress ring) and the label, centred. A component of
    // its own: ids inside the deferred contentItem would make it immediate.
    component Face: Item {
        id: face

        property string text
        property string glyph
        property int glyphSize
        property bool busy
        property string busyRingName
        property color color
        property int fontSize
        property int fontWeight
        property int maximumLineCount
        property bool mirrored
        readonly property bool showsGlyph: glyph !== "" || busy

        // The label's full width, measured by an unbound copy of it: a
        // wrapping label's implicit width follows the width it is given, and
        // binding its width to it loops.
        readonly property real labelWidth: natural.implicitWidth

        // The label's full width: the button's implicit width follows it.
        implicitWidth: labelWidth + (showsGlyph ? glyphSize + 8 : 0)
        implicitHeight: row.implicitHeight

        Text {
            id: natural
            visible: false
            text: face.text
            font: label.font
            Component.onCompleted: TextDirection.follow(this)
        }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: ThemeSizes.spaceS

            Item {
                visible: face.showsGlyph
                width: face.glyphSize
                height: face.glyphSize
                anchors.verticalCenter: parent.verticalCenter

                SymbolIcon {
                    anchors.fill: parent
                    visible: !face.busy
                    name: face.glyph
                    size: face.glyphSize
                    color: face.color
                    mirrored: face.mirrored
                }

                Spinner {
                    objectName: face.busyRingName
                    anchors.fill: parent
                    visible: face.busy
                    running: visible
                    size: face.glyphSize
                    color: face.color
                }
            }

            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(face.labelWidth, face.width - (face.showsGlyph ? face.glyphSize + 8 : 0))
                text: face.text
                textFormat: Text.PlainText
                font.pixelSize: face.fontSize
                font.weight: face.fontWeight
                color: face.color
                elide: Text.ElideRight
                wrapMode: face.maximumLineCount > 1 ? Text.Wrap : Text.NoWrap
                maximumLineCount: face.maximumLineCount
                horizontalAlignment: Text.AlignHCenter
                Component.onCompleted: TextDirection.follow(this)
            }
        }
    }
}
