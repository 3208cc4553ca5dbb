// The window of the sign-in flows' screen tests: the navigation host over a
// page that holds the recovery phrase panel of a gate state and a row of chips.
import QtQuick
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Accounts
import Tavin.Test

TestRoot {
    id: root

    property AuthGateState gateState: null
    property bool registering: false
    property real panelWidth: 440

    initialItem: Rectangle {
        color: ThemePalette.background

        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column
                x: Math.round((parent.width - width) / 2)
                y: 24
                width: root.panelWidth
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Repeater {
                        model: ["Email", "Password", "Key"]

                        AuthMethodChip {
                            required property int index
                            required property string modelData
                            objectName: "chip_" + index
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            compact: true
                            label: modelData
                            selected: index === 2
                        }
                    }
                }

                RecoveryPhrasePanel {
                    objectName: "recoveryPanel"
                    Layout.fillWidth: true
                    visible: root.gateState !== null
                    form: root.gateState ? root.gateState.form : null
                    registering: root.registering
                }
            }
        }
    }
}
