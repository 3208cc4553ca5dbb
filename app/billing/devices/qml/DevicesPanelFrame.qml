// The devices panel's card: a bordered, rounded box around its content.
import QtQuick
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

SectionCard {
    id: frame

    default property alias content: body.data

    implicitHeight: body.implicitHeight + 32
    color: ThemePalette.surfaceContainer
    border.color: ThemeSizes.veilXs

    ColumnLayout {
        id: body
        x: 16
        y: 16
        width: frame.width - 32
        spacing: ThemeSizes.spaceL
    }
}
