// One balance movement: a tinted tile with the direction, the title and its
// reason, provider and date, and the signed amount, red for a debit and
// green for a credit.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

SectionCard {
    id: row

    property string title
    property string subtitle
    property string amount
    property bool debit: false
    readonly property color amountColor: debit ? ThemePalette.danger : ThemePalette.success

    implicitHeight: Math.max(42, texts.implicitHeight) + 24
    radius: ThemeSizes.radius2xl

    RowLayout {
        x: 12
        y: 12
        width: row.width - 24
        height: row.height - 24
        spacing: ThemeSizes.spaceL

        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            radius: ThemeSizes.radiusL
            color: Qt.rgba(row.amountColor.r, row.amountColor.g, row.amountColor.b, 0.16)

            GlyphText {
                anchors.centerIn: parent
                // Money out rises from the account, money in comes down to it.
                glyph: row.debit ? "\u2197" : "\u2199"
                size: 22
                color: row.amountColor
            }
        }
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: ThemeSizes.space3xs

            PlainLabel {
                objectName: "transactionTitle"
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: ThemeSizes.typeBodyL
                font.weight: Font.Bold
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                color: ThemePalette.onSurface
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                objectName: "transactionSubtitle"
                Layout.fillWidth: true
                text: row.subtitle
                font.pixelSize: ThemeSizes.typeCaption
                maximumLineCount: 4
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                color: ThemePalette.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
            }
        }
        PlainLabel {
            objectName: "transactionAmount"
            Layout.alignment: Qt.AlignVCenter
            text: row.amount
            font.pixelSize: ThemeSizes.typeBodyL
            font.weight: Font.Bold
            color: row.amountColor
            horizontalAlignment: Text.AlignRight
        }
    }
}
