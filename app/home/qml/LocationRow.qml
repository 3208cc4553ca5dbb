// One row of the location picker, a choice named by its location and
// described by the rest it shows (mode, chips, latency): a Tab stop that
// picks it on a tap, Space, Enter or Return. Its labels are not read apart.
import QtQuick
import Tavin.Settings
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Ui

PressableFace {
    id: row
    pointingCursor: true

    // What HomePageState.locationViews holds for one location.
    property var view
    property bool selected: false
    signal tapped()

    // A radio button, checked while it is the selection (accessible_states.h).
    readonly property int accessibleRole: Accessible.RadioButton
    readonly property bool accessibleChecked: selected
    text: view ? view.title : ""
    Accessible.description: view ? view.description || "" : ""
    ringRadius: ThemeSizes.radius3xl
    implicitHeight: Math.max(48, texts.implicitHeight) + 24
    onClicked: row.tapped()

    Rectangle {
        anchors.fill: parent
        radius: ThemeSizes.radius3xl
        color: row.selected ? Qt.rgba(0.13, 0.77, 0.37, 0.12) : (row.down ? ThemeSizes.veilXs : ThemeSizes.veil3xs)
        border.color: row.selected ? Qt.rgba(0.13, 0.77, 0.37, 0.6) : ThemeSizes.veil2xs
        border.width: row.selected ? 1.5 : 1
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: ThemeSizes.spaceL
        spacing: ThemeSizes.spaceL

        FlagBox {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            Layout.alignment: Qt.AlignTop
            radius: ThemeSizes.radiusL
            flagWidth: 32
            flagHeight: 22
            code: row.view.code
        }

        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: ThemeSizes.space3xs
            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: row.view.title
                Accessible.ignored: true
                font.bold: true
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: "white"
            }
            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: row.view.subtitle
                Accessible.ignored: true
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: ThemeSizes.inkS
                font.pixelSize: ThemeSizes.typeBodyS
            }
            LocationChips {
                Layout.fillWidth: true
                Layout.topMargin: ThemeSizes.space2xs
                model: row.view.chips
                readApart: false
            }
        }

        PingBadge {
            text: row.view.pingText
            tint: row.view.pingColor
            readApart: false
        }

        SymbolIcon {
            visible: row.selected
            name: "check"
            size: 22
            color: ThemePalette.success
        }
    }
}
