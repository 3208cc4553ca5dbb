// The control set with what a screen passes for its accessible names, for the
// accessibility walk; `faults` adds the mistakes the walk must catch.
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui

ThemeRoot {
    width: 360
    height: 640

    property bool faults: false
    property bool busy: false
    property bool ancestorEnabled: true
    property bool yearChosen: false
    property bool tileChosen: true
    property int topUpClicks: 0

    Column {
        width: parent.width
        spacing: 4

        ActionButton {
            objectName: "topUp"
            text: "Top up"
            enabled: false
            onClicked: parent.parent.topUpClicks++
        }
        ActionButton { objectName: "apply"; text: "Applying..."; busy: parent.parent.busy; enabled: !busy }
        IconButton { objectName: "back"; glyph: "arrow_back"; tooltip: "Back" }
        ToggleSwitch { objectName: "autoRenew"; text: "Auto-renewal"; checked: true }
        Chip { objectName: "month"; text: "Month"; chosen: !parent.parent.yearChosen }
        Chip { objectName: "year"; text: "Year"; chosen: parent.parent.yearChosen }
        CheckBox { objectName: "remember"; text: "Remember me"; Accessible.name: text }
        // A painted choice that says its state only through accessibleChecked.
        AbstractButton {
            objectName: "tile"
            width: 120
            height: 40
            text: "Split tunnelling"
            readonly property bool accessibleChecked: parent.parent.tileChosen
            Accessible.role: Accessible.CheckBox
            Accessible.name: text
        }
        TextField {
            objectName: "amount"
            width: 200
            placeholderText: "Enter amount"
            Accessible.name: "Amount"
            background: FieldFrame {}
        }
        TextField {
            objectName: "password"
            width: 200
            echoMode: TextInput.Password
            placeholderText: "Password"
            Accessible.name: placeholderText
            readonly property string accessibleName: placeholderText
            background: FieldFrame {}
        }
        Item {
            width: 200
            height: 48
            enabled: parent.parent.ancestorEnabled
            ActionButton { objectName: "inner"; text: "Buy Year" }
        }
        IconButton { objectName: "unnamed"; visible: parent.parent.faults; glyph: "close" }
        ActionButton { objectName: "buyA"; visible: parent.parent.faults; text: "Buy" }
        ActionButton { objectName: "buyB"; visible: parent.parent.faults; text: "Buy" }
        ToggleSwitch { objectName: "untitled"; visible: parent.parent.faults }
        TextField { objectName: "nameless"; visible: parent.parent.faults; width: 200; placeholderText: "Promo code" }
    }
}
