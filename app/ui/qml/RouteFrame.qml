// One route of the host's layer: a barrier over everything below it and a
// panel that holds the route's content. Pages fill the window; sheets rise
// from the bottom (a fixed fraction of the height, or sized to the content up
// to a maximum, or resizable: dragged between a minimum and a maximum) and
// follow a drag down; dialogs sit in the middle. Dismissal follows the
// route's `dismissible`, which may change while the route is open. The frame
// is the route's focus scope: the host gives it the focus when it opens and
// keeps Tab inside it while it is topmost (RouteFocus). For assistive tools it
// is the route's node, a dialog (a form for a page, unless a full-screen
// dialog) named by the content's `title`, which is announced as the route
// opens. Its content ends above a showing snack bar (the host's
// `snackInset`): a page's and a sheet's bottom rise, a dialog moves up when
// it would reach under the bar.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavin.Settings
import Tavin.Ui

FocusScope {
    id: frame

    // 0 page, 1 sheet, 2 dialog
    property int kind: 0
    property real heightFraction: 0
    property real maxHeightFraction: 0.9
    property real minHeightFraction: 0
    property RouteContext route: null
    property QuickUiHost host: null
    readonly property bool dismissible: route ? route.dismissible : true
    property Item content: null
    // The content's `title` (the host copies it).
    property string title
    readonly property real bottomInset: host ? host.snackInset : 0

    readonly property bool isPage: kind === 0
    readonly property bool isSheet: kind === 1
    readonly property bool isDialog: kind === 2
    readonly property int handleHeight: isSheet ? 28 : 0
    property real dragOffset: 0
    readonly property bool resizable: isSheet && minHeightFraction > 0
    // A resizable sheet's height as the user left it.
    property real userFraction: heightFraction

    anchors.fill: parent
    // A page is a form: as a panel Orca reads out every label of the screen
    // whenever the focus enters it (a whole settings screen each time a menu
    // closes); a form it names, "Settings form".
    Accessible.role: isPage && !(route && route.fullScreenDialog) ? Accessible.Form : Accessible.Dialog
    Accessible.name: title
    // Unnamed, it would say nothing: its content's nodes stand on their own.
    Accessible.ignored: title === ""

    onContentChanged: {
        if (!content)
            return
        content.parent = contentSlot
        content.anchors.fill = contentSlot
    }

    // The barrier: no click, wheel or hover reaches the items below.
    MouseArea {
        objectName: "routeBarrier"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: function (wheel) { wheel.accepted = true }
        onClicked: {
            if (!frame.isPage && frame.dismissible && frame.route)
                frame.route.dismiss()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: frame.isPage ? ThemePalette.background : ThemePalette.scrim
        opacity: frame.isPage ? 1 : 0.55
    }

    Rectangle {
        id: panel
        objectName: "routePanel"

        readonly property real sheetHeight: frame.resizable ? frame.height * frame.userFraction
            : frame.heightFraction > 0
            ? frame.height * frame.heightFraction
            : Math.min(frame.height * frame.maxHeightFraction,
                       (frame.content ? frame.content.implicitHeight : 0) + frame.handleHeight
                       + frame.bottomInset)

        color: frame.isPage ? ThemePalette.background : ThemePalette.surfaceContainer
        radius: frame.isPage ? 0 : ThemeSizes.radius5xl
        clip: true

        x: frame.isDialog ? Math.round((frame.width - width) / 2) : 0
        y: frame.isPage ? 0
           : frame.isSheet ? frame.height - sheetHeight + frame.dragOffset
           : Math.max(0, Math.min(Math.round((frame.height - height) / 2),
                                  frame.height - frame.bottomInset - height))
        width: frame.isDialog ? Math.min(frame.width - 48, 440) : frame.width
        // A sheet's panel reaches below the window, so only its top corners are round.
        height: frame.isPage ? frame.height
                : frame.isSheet ? sheetHeight + radius
                : Math.min(frame.height - 96, frame.content ? frame.content.implicitHeight : 0)

        Behavior on y {
            enabled: frame.isSheet && !sheetDrag.active
            NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
        }

        // Clicks on the panel itself never fall through to the barrier.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Item {
            id: handle
            visible: frame.isSheet
            width: parent.width
            height: frame.handleHeight

            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: ThemeSizes.radius3xs
                color: ThemePalette.outline
            }

            DragHandler {
                id: sheetDrag
                property real startFraction: 0
                target: null
                enabled: frame.isSheet && (frame.dismissible || frame.resizable)
                yAxis.enabled: true
                xAxis.enabled: false
                onTranslationChanged: {
                    if (!frame.resizable) {
                        frame.dragOffset = frame.dismissible ? Math.max(0, translation.y) : 0
                        return
                    }
                    const wanted = startFraction - translation.y / frame.height
                    frame.userFraction = Math.max(frame.minHeightFraction, Math.min(frame.maxHeightFraction, wanted))
                    // Below the minimum the sheet moves down as a whole, towards dismissal.
                    frame.dragOffset = frame.dismissible
                        ? Math.max(0, (frame.minHeightFraction - wanted) * frame.height) : 0
                }
                onActiveChanged: {
                    if (active) {
                        startFraction = frame.userFraction
                        return
                    }
                    if (frame.dismissible && frame.dragOffset > panel.sheetHeight * 0.25 && frame.route)
                        frame.route.dismiss()
                    else
                        frame.dragOffset = 0
                }
            }
        }

        Item {
            id: contentSlot
            anchors.top: handle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: Math.max(0, (frame.isSheet ? panel.sheetHeight - frame.handleHeight : panel.height)
                                - (frame.isDialog ? 0 : frame.bottomInset))
        }
    }
}
