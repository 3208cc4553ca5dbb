// A rounded card of the sign-in flows: surface colour, a thin outline and
// even padding around a column of content.
import QtQuick
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

Rectangle {
    id: card

    default property alias content: column.data
    property int padding: ThemeSizes.space2xl
    property alias spacing: column.spacing

    implicitHeight: column.implicitHeight + 2 * padding
    radius: ThemeSizes.radius2xl
    color: ThemePalette.surfaceContainer
    border.color: ThemeSizes.veilXs
    border.width: 1

    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: ThemeSizes.spaceL
    }
}
