// Route "account": the profile page. A header (back, the title, log-out, the
// avatar, the account name, the subscription status with "Buy" when
// inactive) over the sections: balance, subscription, security and the last
// payment error. Pulling past the top refreshes; the arrival flags open the
// top-up or account security once, after the first refresh.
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
    property bool started: false
    readonly property bool dark: true

    color: ThemePalette.background
    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    AccountScreenState {
        id: screen
    }

    // The first refresh waits for the page's first frame.
    Connections {
        target: page.Window.window
        enabled: !page.started
        function onFrameSwapped() {
            page.started = true
            screen.begin(page.openTopUp, page.openAccountSecurity, page.Window.window)
        }
    }
    Component.onDestruction: screen.dispose()

    Flickable {
        id: flick
        objectName: "accountList"

        // A drag that starts at the top and pulls this far past it refreshes.
        readonly property real pullDistance: 72
        property bool pullArmed: false
        readonly property bool pulledEnough: pullArmed && verticalOvershoot <= -pullDistance

        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        boundsMovement: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onDragStarted: pullArmed = atYBeginning
        onDraggingChanged: {
            if (!dragging && pulledEnough)
                screen.pullToRefresh()
            if (!dragging)
                pullArmed = false
        }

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
                    spacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        AccountHeaderIconButton {
                            objectName: "accountBackButton"
                            symbol: "arrow_back"
                            tooltip: BillingTexts.back
                            visible: page.route !== null
                            onClicked: page.route.close(undefined)
                        }
                        Label {
                            Layout.fillWidth: true
                            text: BillingTexts.profile
                            font.pixelSize: 20
                            font.weight: Font.Bold
                            color: "white"
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                        }
                        AccountHeaderIconButton {
                            objectName: "accountLogoutButton"
                            symbol: "logout"
                            tooltip: AppTexts.logOut
                            onClicked: screen.signOut()
                        }
                    }

                    // The avatar: the round branding picture in a faint white ring.
                    Item {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 24
                        implicitWidth: 80
                        implicitHeight: 80

                        Image {
                            anchors.fill: parent
                            source: "qrc:/assets/branding/icon.png"
                            sourceSize.width: 80
                            sourceSize.height: 80
                            smooth: true
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "transparent"
                            border.width: 2
                            border.color: Qt.rgba(1, 1, 1, 0.35)
                        }
                    }

                    PlainLabel {
                        objectName: "accountName"
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        text: screen.accountName
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                        color: "white"
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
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
                        Layout.topMargin: 8
                        visible: !screen.subscriptionActive
                        label: BillingTexts.buy
                        onTap: screen.choosePlan()
                    }
                }
            }

            ColumnLayout {
                objectName: "accountBody"
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 0

                BalanceCard {
                    Layout.fillWidth: true
                    dark: page.dark
                    amountText: screen.balanceText
                    label: BillingTexts.accountBalance
                    historyLabel: BillingTexts.balanceHistory
                    topUpLabel: BillingTexts.topUpAccount
                    onHistory: screen.openHistory()
                    onTopUp: screen.topUp()
                }

                AccountSectionCard {
                    Layout.fillWidth: true
                    Layout.topMargin: 14
                    visible: screen.traffic.shown

                    TrafficSection {
                        objectName: "trafficSection"
                        width: parent.width
                        screen: screen
                    }
                }

                AccountSectionCard {
                    Layout.fillWidth: true
                    Layout.topMargin: 14

                    SubscriptionSection {
                        objectName: "subscriptionSection"
                        width: parent.width
                        screen: screen
                    }
                }

                AccountSectionCard {
                    Layout.fillWidth: true
                    Layout.topMargin: 10

                    ReferralSection {
                        objectName: "referralSection"
                        width: parent.width
                        screen: screen
                    }
                }

                AccountSectionCard {
                    Layout.fillWidth: true
                    Layout.topMargin: 10

                    AccountSecurityCard {
                        width: parent.width
                        dark: page.dark
                        telegramLinked: screen.telegramLinked
                        email: screen.securityEmail
                        passwordConfigured: screen.passwordConfigured
                        onOpen: screen.openSecurity()
                    }
                }

                PaymentErrorNotice {
                    Layout.fillWidth: true
                    Layout.topMargin: visible ? 10 : 0
                    dark: page.dark
                    text: screen.paymentError
                }
            }
        }
    }

    // The pull's ring, 40 px below the top: it follows the pull, then turns
    // while the refresh runs.
    Spinner {
        objectName: "accountRefreshRing"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        visible: screen.refreshing || (flick.pullArmed && flick.verticalOvershoot < 0)
        running: screen.refreshing
        opacity: screen.refreshing ? 1 : Math.min(1, -flick.verticalOvershoot / flick.pullDistance)
    }
}
