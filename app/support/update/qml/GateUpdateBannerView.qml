// The version gate's update banner, loaded by its address (see ClientVersionGate.qml).
import QtQuick
import Tavin.Ui
import Tavin.Support

UpdateAvailableBanner {
    gate: (parent as ScopedLoader).scope as ClientVersionGateState
}
