// A full-width rounded card that frames one section of the account screen.
import QtQuick
import Tavin.Ui

SectionCard {
    id: card

    default property alias content: slot.data
    property real padding: ThemeSizes.space2xl

    implicitHeight: slot.childrenRect.height + 2 * padding

    Item {
        id: slot
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
