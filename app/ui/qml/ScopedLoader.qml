// A Loader that hands the items it makes an object of its owner, `scope`.
// Qt 6.4's Loader cannot make bound components (ComponentBehavior: Bound),
// so a component it makes reaches its document's objects by its parent:
//     readonly property AuthGateState gateState:
//         ((parent as ScopedLoader).scope as AuthGate).gateState
// The Loader is the item's parent before the item's bindings first run, and
// its bindings stop before it is taken away.
import QtQuick

Loader {
    property QtObject scope: null
}
