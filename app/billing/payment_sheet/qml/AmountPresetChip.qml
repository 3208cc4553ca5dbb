// A preset amount of the form: "<amount> ₽", chosen when the field holds it.
import QtQuick
import Tavin.Ui

Chip {
    property int amount
    property bool selected: false

    objectName: "amountPreset" + amount
    chosen: selected
    fontSize: ThemeSizes.typeBody
}
