// The 12 word cells of a recovery phrase: 3 columns from 360 px of width,
// else 2. Editable cells report every edit; the words come back through
// `words`, so typing never fights a text binding.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Accounts

Item {
    id: grid

    property var words: []
    property bool readOnly: false
    signal wordEdited(int index, string text)

    readonly property int columns: width >= 360 ? 3 : 2
    readonly property real gap: 8
    readonly property real cellWidth: (width - gap * (columns - 1)) / columns
    readonly property real cellHeight: Math.round(cellWidth / (columns === 3 ? 2.65 : 3.2))

    implicitWidth: 420
    implicitHeight: Math.ceil(12 / columns) * cellHeight + (Math.ceil(12 / columns) - 1) * gap

    Repeater {
        id: cells
        model: 12

        TextField {
            id: cell
            required property int index
            readonly property string word: grid.words[index] !== undefined ? grid.words[index] : ""

            objectName: "seed_word_" + (index + 1)
            x: {
                const column = index % grid.columns
                const left = column * (grid.cellWidth + grid.gap)
                return grid.LayoutMirroring.enabled ? grid.width - left - grid.cellWidth : left
            }
            y: Math.floor(index / grid.columns) * (grid.cellHeight + grid.gap)
            width: grid.cellWidth
            height: grid.cellHeight
            topPadding: 0
            bottomPadding: 0
            leftPadding: LayoutMirroring.enabled ? 10 : number.implicitWidth + 14
            rightPadding: LayoutMirroring.enabled ? number.implicitWidth + 14 : 10
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignLeft
            font.pixelSize: 15
            readOnly: grid.readOnly
            selectByMouse: true
            placeholderText: SignInTexts.flows.rpWordPlaceholder
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhLatinOnly
            EnterKey.type: index === 11 ? Qt.EnterKeyDone : Qt.EnterKeyNext
            Component.onCompleted: text = word
            onWordChanged: if (text !== word) text = word
            onTextEdited: grid.wordEdited(index, text)
            onAccepted: if (index < 11) cells.itemAt(index + 1).forceActiveFocus()

            background: Rectangle {
                radius: 10
                color: grid.readOnly ? Qt.rgba(1, 1, 1, 0.04) : ThemePalette.surfaceContainerHigh
                border.width: cell.activeFocus ? 2 : 1
                border.color: cell.activeFocus ? ThemePalette.seed : Qt.rgba(1, 1, 1, 0.14)
            }

            Label {
                id: number
                anchors.verticalCenter: parent.verticalCenter
                x: cell.LayoutMirroring.enabled ? cell.width - width - 10 : 10
                text: (cell.index + 1) + "."
                font.pixelSize: 13
                color: ThemePalette.onSurfaceVariant
            }
        }
    }
}
