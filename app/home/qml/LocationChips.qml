// The chips of a location (5G, Gaming, Not connectable), wrapped 6 apart.
pragma ComponentBehavior: Bound
import QtQuick
import Tavin.Ui

Flow {
    id: chips

    // [{text, color}]
    property var model: []
    // False inside a control that speaks the chips itself (ModeChip.readApart).
    property bool readApart: true

    spacing: ThemeSizes.spaceXs
    visible: model.length > 0

    Repeater {
        model: chips.model
        ModeChip {
            required property var modelData
            text: modelData.text
            tint: modelData.color
            readApart: chips.readApart
        }
    }
}
