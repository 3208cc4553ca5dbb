// The theme every window's content sits in: the dark Material theme in the
// seed colour, the palette's background, and right-to-left mirroring for
// Arabic (popups lie in the window overlay, outside this tree: they mirror
// themselves from `rightToLeft`).
//
// The controls of Tavin.Ui (ActionButton, IconButton, Chip, SectionCard,
// FieldFrame, HintToolTip, LanguageMenu, FocusRing) are painted by plain
// items only. Material's button, menu and popup backgrounds and its
// shadows are shader effects, and the software scene graph leaves them out:
// a Material button there has no fill and an open Menu no background. So a
// screen takes a control from here instead of restyling a Controls one.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: root

    property bool rightToLeft: AppTexts.rightToLeft

    color: ThemePalette.background

    Material.theme: Material.Dark
    Material.primary: ThemePalette.seed
    Material.accent: ThemePalette.seed
    Material.background: ThemePalette.background
    Material.foreground: ThemePalette.onSurface
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true
    // Disabled and busy states for assistive tools (accessible_states.h).
    Component.onCompleted: AccessibleStates.install(root)
}
