// The version gate's update-required screen, loaded by its address (see ClientVersionGate.qml).
import QtQuick
import Tavin.Ui
import Tavin.Support

UpdateRequiredScreen {
    gate: (parent as ScopedLoader).scope as ClientVersionGateState
}
