// The home panel's location card: a progress area while loading, the empty
// card with its reload button, or the selected location opening the picker.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Home

Item {
    id: card

    property HomePageState home
    property bool animate: true
    readonly property var view: home ? (home.selectedLocationView.id !== undefined
                                        ? home.selectedLocationView
                                        : (home.locationViews.length > 0 ? home.locationViews[0] : null))
                                     : null
    // A reload from the empty card keeps the card, which shows the work itself.
    readonly property bool reloading: home !== null && home.locationsReloading
    readonly property bool loading: !home || (home.locationsLoading && !reloading)
    readonly property bool empty: !loading && home.locationViews.length === 0

    implicitHeight: loading ? 78 : empty ? emptyCard.implicitHeight : locationCard.implicitHeight

    Spinner {
        objectName: "locationsSpinner"
        anchors.centerIn: parent
        visible: card.loading
        running: card.animate
    }

    Rectangle {
        id: emptyCard
        objectName: "locationsEmptyCard"
        visible: card.empty
        width: parent.width
        implicitHeight: emptyColumn.implicitHeight + 32
        radius: ThemeSizes.radius4xl
        color: ThemeSizes.veil2xs
        border.color: ThemeSizes.veilXs

        ColumnLayout {
            id: emptyColumn
            anchors.fill: parent
            anchors.margins: ThemeSizes.space2xl
            spacing: ThemeSizes.spaceL
            Label {
                Layout.fillWidth: true
                text: HomeTexts.locationsUnavailable
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: ThemeSizes.inkXl
            }
            PlainLabel {
                objectName: "locationsLoadError"
                Layout.fillWidth: true
                visible: text !== "" && !card.reloading
                text: card.home ? card.home.locationsLoadError : ""
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.error
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: ThemeSizes.spaceM
                Button {
                    objectName: "reloadLocationsButton"
                    text: HomeTexts.reload
                    Accessible.name: text
                    font.capitalization: Font.MixedCase
                    highlighted: true
                    Material.accent: ThemePalette.seed
                    enabled: card.home && !card.home.connected && !card.reloading
                    onClicked: card.home.reloadLocations()
                }
                // Beside the button while the reload runs.
                Spinner {
                    objectName: "reloadLocationsSpinner"
                    size: 22
                    visible: card.reloading
                    running: card.animate
                }
            }
        }
    }

    // Opens the picker, unless connected: a button named by the chosen
    // location and described by the rest it shows; its labels are not read apart.
    PressableFace {
        id: locationCard
        pointingCursor: true
        objectName: "locationCard"
        visible: !card.loading && !card.empty && card.view !== null
        width: parent.width
        implicitHeight: Math.max(54, info.implicitHeight) + 32
        ringRadius: ThemeSizes.radius4xl
        enabled: card.home !== null && !card.home.connected
        text: card.view ? card.view.title : ""
        Accessible.description: card.view ? card.view.description || "" : ""
        onClicked: card.home.chooseLocation()

        Rectangle {
            anchors.fill: parent
            radius: ThemeSizes.radius4xl
            color: locationCard.down ? ThemeSizes.veilXs : ThemeSizes.veil2xs
            border.color: ThemeSizes.veilXs
        }

        RowLayout {
            anchors.fill: parent
            anchors.margins: ThemeSizes.space2xl
            spacing: ThemeSizes.spaceXl

            FlagBox {
                Layout.preferredWidth: 54
                Layout.preferredHeight: 54
                Layout.alignment: Qt.AlignTop
                code: card.view ? card.view.code : ""
            }

            ColumnLayout {
                id: info
                Layout.fillWidth: true
                spacing: ThemeSizes.space2xs
                PlainLabel {
                    objectName: "locationCardTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: card.view ? card.view.title : ""
                    Accessible.ignored: true
                    font.pixelSize: ThemeSizes.typeHeadlineS
                    font.bold: true
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: "white"
                }
                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: card.view ? card.view.subtitle : ""
                    Accessible.ignored: true
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: ThemeSizes.inkS
                }
                LocationChips {
                    Layout.fillWidth: true
                    Layout.topMargin: ThemeSizes.space2xs
                    model: card.view ? card.view.chips : []
                    readApart: false
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignVCenter
                spacing: ThemeSizes.spaceXs
                PingBadge {
                    Layout.alignment: Qt.AlignHCenter
                    text: card.view ? card.view.pingText : ""
                    tint: card.view ? card.view.pingColor : "grey"
                    readApart: false
                }
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "expand_more"
                    size: 22
                    color: ThemeSizes.inkL
                    rotation: card.home && card.home.locationPickerOpen ? 180 : 0
                    Behavior on rotation {
                        enabled: card.animate
                        NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
                    }
                }
            }
        }
    }
}
