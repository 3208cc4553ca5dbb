// A route whose binding reads the state it was handed without a guard, as the
// screens' views do.
import QtQuick

Rectangle {
    property QtObject route: null
    property QtObject state
    readonly property string label: state.objectName
    implicitHeight: 200
    color: "#336699"
}
