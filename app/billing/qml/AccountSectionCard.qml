// A full-width rounded card that frames one section of the account screen.
import QtQuick
import Tavin.Ui

SectionCard {
    default property alias content: slot.data
    property real padding: 16

    implicitHeight: slot.childrenRect.height + 2 * padding

    Item {
        id: slot
        anchors.fill: parent
        anchors.margins: parent.padding
    }
}
