// An amber warning box with an icon and its text, spoken as it shows.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Rectangle {
    id: note

    property string text

    implicitHeight: row.implicitHeight + 24
    radius: ThemeSizes.radiusL
    color: Qt.rgba(BillingPalette.amber.r, BillingPalette.amber.g, BillingPalette.amber.b, 0.14)
    border.color: Qt.rgba(BillingPalette.amber.r, BillingPalette.amber.g, BillingPalette.amber.b, 0.45)

    RowLayout {
        id: row
        x: 12
        y: 12
        width: note.width - 24
        spacing: ThemeSizes.spaceM

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            name: "warning"
            size: 20
            color: BillingPalette.amber
        }
        PlainLabel {
            objectName: "seatWarningText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: note.text
            font.pixelSize: ThemeSizes.typeBodyS
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
        }
    }

    Announcer {
        text: note.text
    }
}
