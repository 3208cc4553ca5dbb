// The 12 word cells of a recovery phrase: 3 columns from 360 px of width,
// else 2. Editable cells report every edit; the words come back through
// `words`, so typing never fights a text binding. A word never holds a blank:
// Space or Tab ends the word and the cursor moves on to the next cell, while
// a pasted phrase is one edit that the form spreads over the cells.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui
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

    // Focus to cell `index` (if any), the cursor after its text.
    function focusCell(index) {
        const next = cells.itemAt(index)
        if (!next)
            return false
        next.forceActiveFocus(Qt.TabFocusReason)
        next.cursorPosition = next.text.length
        return true
    }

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
            font.pixelSize: ThemeSizes.typeBodyL
            readOnly: grid.readOnly
            selectByMouse: true
            placeholderText: SignInTexts.rpWordPlaceholder
            Accessible.name: SignInTexts.rpWordCell.arg(index + 1)
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhLatinOnly
            EnterKey.type: index === 11 ? Qt.EnterKeyDone : Qt.EnterKeyNext
            Component.onCompleted: text = word
            onWordChanged: if (text !== word) text = word
            onTextEdited: {
                // A word with blanks after it (an input method's commit) ends here.
                const typed = /^(\S+)\s+$/.exec(text)
                if (typed) {
                    text = typed[1]
                    grid.wordEdited(index, text)
                    grid.focusCell(index + 1)
                } else {
                    grid.wordEdited(index, text)
                }
            }
            onAccepted: grid.focusCell(index + 1)
            Keys.enabled: !grid.readOnly
            Keys.onSpacePressed: event => {
                // Never a blank inside a word; after a word it moves on.
                if (text.trim() !== "" && cursorPosition === text.length)
                    grid.focusCell(index + 1)
                event.accepted = true
            }
            Keys.onTabPressed: event => { event.accepted = grid.focusCell(index + 1) }
            Keys.onBacktabPressed: event => { event.accepted = grid.focusCell(index - 1) }

            background: FieldFrame {
                radius: ThemeSizes.radiusM
                color: grid.readOnly ? ThemeSizes.veil3xs : ThemePalette.surfaceContainerHigh
                focusWidth: 2
                restWidth: 1
            }

            PlainLabel {
                id: number
                anchors.verticalCenter: parent.verticalCenter
                x: cell.LayoutMirroring.enabled ? cell.width - width - 10 : 10
                text: (cell.index + 1) + "."
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.onSurfaceVariant
            }
        }
    }
}
