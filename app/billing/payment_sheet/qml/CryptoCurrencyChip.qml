// A crypto currency of the form, by its code.
import QtQuick
import Tavin.Ui

Chip {
    property string code
    property bool selected: false

    objectName: "cryptoCurrency" + code
    text: code
    chosen: selected
    fontSize: ThemeSizes.typeBody
}
