// A rounded card of the sign-in flows: surface colour, a thin outline and
// even padding around a column of content.
import QtQuick
import QtQuick.Layouts
import Tavin.Settings

Rectangle {
    id: card

    default property alias content: column.data
    property int padding: 16
    property alias spacing: column.spacing

    implicitHeight: column.implicitHeight + 2 * padding
    radius: 16
    color: ThemePalette.surfaceContainer
    border.color: Qt.rgba(1, 1, 1, 0.08)
    border.width: 1

    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 12
    }
}
