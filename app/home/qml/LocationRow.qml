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
    signal tapped()

    // One choice of the picker's list, named by its location.
    Accessible.role: Accessible.RadioButton
    Accessible.name: view ? view.title : ""
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: if (enabled) tapped()

    implicitHeight: Math.max(48, texts.implicitHeight) + 24
    radius: ThemeSizes.radius3xl
    color: selected ? Qt.rgba(0.13, 0.77, 0.37, 0.12) : (tap.pressed ? ThemeSizes.veilXs : ThemeSizes.veil3xs)
    border.color: selected ? Qt.rgba(0.13, 0.77, 0.37, 0.6) : ThemeSizes.veil2xs
    border.width: selected ? 1.5 : 1

    MouseArea {
        id: tap
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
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
