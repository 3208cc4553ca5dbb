// The application's window look with an empty gate: the payment sheet opens above it.
import QtQuick
import Tavin.Test

TestRoot {
    initialItem: Item {
        objectName: "gate"
    }
}
