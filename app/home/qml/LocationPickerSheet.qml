// The location picker, opened by HomePageState as the sheet "home.locations":
// closes with the picked location's id.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Home
import Tavin.Ui

Item {
    id: sheet

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: HomeTexts.panelTitle
    objectName: "locationPickerSheet"

    property QtObject route
    property HomePageState home

    readonly property var views: home ? home.locationViews : []
    readonly property var selectedId: home ? home.selectedLocationView.id : undefined

    implicitHeight: header.implicitHeight + list.contentHeight + 48
    // Arabic reads right to left; painted items keep their drawing.
    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    ColumnLayout {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: ThemeSizes.space4xl
        anchors.topMargin: ThemeSizes.space2xs
        spacing: ThemeSizes.spaceXs
        Label {
            objectName: "locationPickerTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: HomeTexts.panelTitle
            font.pixelSize: ThemeSizes.typeHeadline
            font.bold: true
            color: "white"
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: HomeTexts.pickerText
            color: ThemeSizes.inkM
            wrapMode: Text.Wrap
        }
    }

    ListView {
        id: list
        objectName: "locationPickerList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.margins: ThemeSizes.space4xl
        anchors.topMargin: ThemeSizes.space2xl
        clip: true
        spacing: ThemeSizes.spaceM
        boundsBehavior: Flickable.StopAtBounds
        // Up, Down, Home and End move between the locations.
        ListWalk.choice: true
        // By count: a latency that arrives publishes new rows, and the rows
        // (the focused one among them) stay.
        model: sheet.views.length
        delegate: LocationRow {
            required property int index
            width: ListView.view.width
            view: sheet.views[index] || ({})
            selected: view.id !== undefined && view.id === sheet.selectedId
            onTapped: sheet.route.close(view.id)
        }
    }
}
