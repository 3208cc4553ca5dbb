// One row of the location picker.
import QtQuick
import Tavin.Settings
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Ui

Rectangle {
    id: row

    // What HomePageState.locationViews holds for one location.
    property var view
    property bool selected: false
    property bool dark: true
    signal tapped()

    // One choice of the picker's list, named by its location.
    Accessible.role: Accessible.RadioButton
    Accessible.name: view ? view.title : ""
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: if (enabled) tapped()

    implicitHeight: Math.max(48, texts.implicitHeight) + 24
    radius: 18
    color: selected ? Qt.rgba(0.13, 0.77, 0.37, 0.12) : (tap.pressed ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.04))
    border.color: selected ? Qt.rgba(0.13, 0.77, 0.37, 0.6) : Qt.rgba(1, 1, 1, 0.06)
    border.width: selected ? 1.5 : 1

    MouseArea {
        id: tap
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        FlagBox {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            Layout.alignment: Qt.AlignTop
            radius: 12
            flagWidth: 32
            flagHeight: 22
            code: row.view.code
        }

        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: row.view.title
                font.bold: true
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: "white"
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: row.view.subtitle
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 13
            }
            LocationChips {
                Layout.fillWidth: true
                Layout.topMargin: 4
                model: row.view.chips
                dark: row.dark
            }
        }

        PingBadge {
            text: row.view.pingText
            tint: row.view.pingColor
        }

        SymbolIcon {
            visible: row.selected
            name: "check"
            size: 22
            color: ThemePalette.success
        }
    }
}
