// The plans sheet: a header over a sweeping light, the channel-bonus offer,
// one card per plan (or the loading ring, or the failure text) and the DNS
// note. Everything it does goes through its state.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Item {
    id: root

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: BillingTexts.choosePlanTitle

    property RouteContext route: null
    property SubscriptionPlansSheetState sheet: null

    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true
    implicitHeight: Math.min(760, column.implicitHeight + 24)

    Flickable {
        id: flick
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 460)
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            width: flick.width - 32
            spacing: ThemeSizes.space2xl

            Rectangle {
                id: header
                objectName: "plansHeader"
                Layout.fillWidth: true
                implicitHeight: headerContent.implicitHeight + 40
                radius: ThemeSizes.radius4xl
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: BillingPalette.blueStart }
                    GradientStop { position: 1; color: BillingPalette.violetStart }
                }

                ShimmerSweep {
                    objectName: "plansHeaderShimmer"
                    period: 2500
                    peakOpacity: 0.2
                    radius: header.radius
                }

                Rectangle {
                    width: 96
                    height: 96
                    radius: 48
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: ThemeSizes.spaceS
                    anchors.rightMargin: ThemeSizes.spaceS
                    color: "white"
                    opacity: 0.08
                }

                IconButton {
                    objectName: "plansClose"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: ThemeSizes.space2xs
                    glyph: "close"
                    color: "white"
                    tooltip: BillingTexts.close
                    onClicked: if (root.sheet) root.sheet.close()
                }

                ColumnLayout {
                    id: headerContent
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: ThemeSizes.space4xl
                    anchors.rightMargin: 56
                    spacing: ThemeSizes.spaceS

                    SymbolIcon {
                        name: "shield"
                        size: 44
                        color: "white"
                    }
                    Label {
                        Layout.fillWidth: true
                        text: BillingTexts.choosePlanTitle
                        font.pixelSize: ThemeSizes.typeHeadlineL
                        font.weight: Font.Bold
                        color: "white"
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "plansSubtitle"
                        Layout.fillWidth: true
                        text: root.sheet && root.sheet.offerShown ? BillingTexts.subtitleWithOffer
                                                                   : BillingTexts.subtitleContinue
                        font.pixelSize: ThemeSizes.typeBody
                        color: ThemeSizes.ink2xl
                        wrapMode: Text.Wrap
                    }
                }
            }

            TrialOfferCard {
                objectName: "trialOffer"
                Layout.fillWidth: true
                visible: root.sheet !== null && root.sheet.offerShown
                telegramLinked: root.sheet !== null && root.sheet.telegramLinked
                claiming: root.sheet !== null && root.sheet.claiming
                onOpenChannel: root.sheet.openChannel()
                onClaim: root.sheet.claim()
            }

            Spinner {
                objectName: "plansLoading"
                Layout.alignment: Qt.AlignHCenter
                visible: root.sheet !== null && root.sheet.plansEmpty && root.sheet.plansLoading
                running: visible
            }

            Rectangle {
                objectName: "plansFailure"
                Layout.fillWidth: true
                visible: root.sheet !== null && root.sheet.plansEmpty && !root.sheet.plansLoading
                implicitHeight: failureText.implicitHeight + 32
                radius: ThemeSizes.radiusXl
                color: ThemePalette.surfaceContainerHigh

                Label {
                    id: failureText
                    anchors.centerIn: parent
                    width: parent.width - 32
                    text: BillingTexts.plansLoadFailed
                    font.pixelSize: ThemeSizes.typeBody
                    color: ThemePalette.onSurfaceVariant
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                Announcer {
                    text: failureText.text
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: ThemeSizes.spaceL
                visible: root.sheet !== null && !root.sheet.plansEmpty

                Repeater {
                    model: root.sheet ? root.sheet.cards : []

                    PlanCard {
                        id: planCard
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        title: modelData.title
                        priceText: modelData.priceText
                        forDaysText: modelData.forDaysText
                        weeklyText: modelData.weeklyText
                        lines: modelData.lines
                        gradientName: modelData.gradient
                        proAccent: modelData.proAccent
                        key: modelData.key
                        buttonName: modelData.buttonName
                        buttonText: modelData.buttonText
                        busy: root.sheet.busy
                        onChoose: root.sheet.pick(planCard.index)
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: ThemeSizes.spaceS
                text: BillingTexts.dnsLeakNote
                font.pixelSize: ThemeSizes.typeCaption
                color: ThemePalette.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
