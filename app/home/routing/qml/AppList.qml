// The app selection screen's list. Its rows and its footer reach the screen's
// state through ListView.view: Qt 6.4 cannot make a list's footer from a
// bound component (ComponentBehavior: Bound), so they cannot name the screen.
import QtQuick
import Tavin.Home

ListView {
    property AppSelectionScreenState screen: null
}
