// A location's flag centred in a rounded box.
import QtQuick
import Tavin.Ui

Rectangle {
    id: box

    property string code
    property real flagWidth: 34
    property real flagHeight: 24

    radius: ThemeSizes.radiusXl
    color: ThemeSizes.veilXs

    CountryFlag {
        anchors.centerIn: parent
        width: box.flagWidth
        height: box.flagHeight
        code: box.code
    }
}
