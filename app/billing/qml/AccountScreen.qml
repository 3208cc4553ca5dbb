// Route "account": the profile page. Its header tells whether the
// subscription is active (with "Buy" when not); the body holds the top-up
// button and the subscription section. The arrival flags open the top-up or
// account security once, after the first refresh.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Rectangle {
    id: page
    objectName: "accountPage"

    property RouteContext route: null
    property bool openTopUp: false
    property bool openAccountSecurity: false

    color: ThemePalette.background
    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    AccountScreenState {
        id: screen
    }

    Component.onCompleted: screen.begin(page.openTopUp, page.openAccountSecurity)
    Component.onDestruction: screen.dispose()

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(flick.width, 900)
            x: Math.round((flick.width - width) / 2)
            spacing: 0

            Rectangle {
                objectName: "accountHeader"
                Layout.fillWidth: true
                implicitHeight: headerContent.implicitHeight + 44 + 24
                gradient: Gradient {
                    GradientStop { position: 0; color: ThemePalette.seed }
                    GradientStop { position: 1; color: ThemePalette.seedDarker }
                }

                ColumnLayout {
                    id: headerContent
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: 44
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true

                        IconButton {
                            objectName: "accountBackButton"
                            glyph: "arrow_back"
                            color: "white"
                            tooltip: BillingTexts.back
                            onClicked: if (page.route) page.route.close(undefined)
                        }
                        Label {
                            Layout.fillWidth: true
                            text: BillingTexts.profile
                            font.pixelSize: 20
                            font.weight: Font.Bold
                            color: "white"
                            horizontalAlignment: Text.AlignHCenter
                        }
                        Item { implicitWidth: 48 }
                    }

                    BrandMark {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 16
                        imageSize: 80
                    }

                    Label {
                        objectName: "accountStatusLine"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        text: screen.subscriptionActive ? BillingTexts.subscriptionActive
                                                        : BillingTexts.subscriptionInactive
                        font.pixelSize: 14
                        color: Qt.rgba(1, 1, 1, 0.8)
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                    }
                    SubscriptionBuyBadge {
                        Layout.alignment: Qt.AlignHCenter
                        visible: !screen.subscriptionActive
                        label: BillingTexts.buy
                        onTap: screen.choosePlan()
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 14

                ActionButton {
                    objectName: "accountTopUpButton"
                    Layout.fillWidth: true
                    text: BillingTexts.topUpAccount
                    onClicked: screen.topUp()
                }

                AccountSectionCard {
                    Layout.fillWidth: true
                    visible: screen.traffic.shown

                    TrafficSection {
                        objectName: "trafficSection"
                        width: parent.width
                        screen: screen
                    }
                }

                AccountSectionCard {
                    Layout.fillWidth: true

                    SubscriptionSection {
                        objectName: "subscriptionSection"
                        width: parent.width
                        screen: screen
                    }
                }

                AccountSectionCard {
                    Layout.fillWidth: true

                    ReferralSection {
                        objectName: "referralSection"
                        width: parent.width
                        screen: screen
                    }
                }
            }
        }
    }
}
