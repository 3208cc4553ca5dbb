// One plan of the plans sheet: name and price, the weekly price, two lines
// of what the plan includes and the button that picks it.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Rectangle {
    id: card

    property string title
    property string priceText
    property string forDaysText
    property string weeklyText
    property var lines: []
    // "blue" or "violet"
    property string gradientName: "blue"
    property bool proAccent: false
    property bool busy: false
    property string buttonText
    // The button's accessible name, which names the plan ("Choose plan Year").
    property string buttonName: buttonText
    property string key

    signal choose()

    readonly property color startColor: gradientName === "blue" ? BillingPalette.blueStart
                                                                : BillingPalette.violetStart
    readonly property color endColor: gradientName === "blue" ? BillingPalette.blueEnd
                                                              : BillingPalette.violetEnd

    implicitHeight: content.implicitHeight + 32
    radius: ThemeSizes.radius4xl
    color: ThemePalette.surfaceContainerHigh
    border.color: ThemeSizes.veilXs

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: ThemeSizes.space2xl
        spacing: ThemeSizes.spaceM

        RowLayout {
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceL

            // Backend texts align to the reading direction of the layout, not
            // of their own script ("Месяц 5G" starts at the right in Arabic).
            PlainLabel {
                objectName: "planTitle"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                horizontalAlignment: Text.AlignLeft
                text: card.title
                font.pixelSize: ThemeSizes.typeTitleL
                font.weight: Font.Bold
                color: ThemePalette.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }

            ColumnLayout {
                Layout.maximumWidth: 130
                Layout.alignment: Qt.AlignTop
                spacing: ThemeSizes.space3xs

                PlainLabel {
                    objectName: "planPrice"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 34
                    text: card.priceText
                    font.pixelSize: ThemeSizes.typeDisplay
                    font.weight: Font.Bold
                    color: ThemePalette.onSurface
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 14
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: card.forDaysText
                    font.pixelSize: ThemeSizes.typeCaption
                    color: ThemePalette.onSurfaceVariant
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                }
            }
        }

        PlainLabel {
            objectName: "planWeekly"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: card.weeklyText
            font.pixelSize: ThemeSizes.typeBody
            font.weight: Font.DemiBold
            color: ThemePalette.onSurfaceVariant
        }

        Repeater {
            model: card.lines

            RowLayout {
                id: line
                required property string modelData
                Layout.fillWidth: true
                spacing: ThemeSizes.spaceS

                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    name: "check"
                    size: 18
                    color: card.proAccent ? BillingPalette.blueEnd : BillingPalette.violetEnd
                }
                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: line.modelData
                    font.pixelSize: ThemeSizes.typeBody
                    color: ThemePalette.onSurface
                    wrapMode: Text.Wrap
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.topMargin: ThemeSizes.space2xs
            implicitHeight: 52

            Rectangle {
                id: buttonFill
                anchors.fill: parent
                radius: ThemeSizes.radiusXl
                opacity: card.busy ? 0.6 : 1
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: card.startColor }
                    GradientStop { position: 1; color: card.endColor }
                }

                ShimmerSweep {
                    objectName: "planButtonShimmer"
                    radius: buttonFill.radius
                }
            }

            ActionButton {
                objectName: card.key
                anchors.fill: parent
                kind: "text"
                cornerRadius: ThemeSizes.radiusXl
                text: card.buttonText
                Accessible.name: card.buttonName
                fontWeight: Font.Bold
                contentColor: "white"
                enabled: !card.busy
                onClicked: card.choose()
            }
        }
    }
}
