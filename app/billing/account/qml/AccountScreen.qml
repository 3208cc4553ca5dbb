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

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: BillingTexts.profile
    objectName: "accountPage"

    property RouteContext route: null
    property bool openTopUp: false
    property bool openAccountSecurity: false
    property bool started: false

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
                    anchors.leftMargin: ThemeSizes.space5xl
                    anchors.rightMargin: ThemeSizes.space5xl
                    spacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: ThemeSizes.spaceS

                        AccountHeaderIconButton {
                            objectName: "accountBackButton"
                            symbol: "arrow_back"
                            tooltip: BillingTexts.back
                            visible: page.route !== null
                            onClicked: page.route.close(undefined)
                        }
                        Label {
                            objectName: "accountTitle"
                            Layout.fillWidth: true
                            text: BillingTexts.profile
                            font.pixelSize: ThemeSizes.typeHeadlineS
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
                        Layout.topMargin: ThemeSizes.space5xl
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
                            border.color: ThemeSizes.ink3xs
                        }
                    }

                    PlainLabel {
                        objectName: "accountName"
                        Layout.fillWidth: true
                        Layout.topMargin: ThemeSizes.spaceL
                        text: screen.accountName
                        font.pixelSize: ThemeSizes.typeTitleL
                        font.weight: Font.DemiBold
                        color: "white"
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "accountStatusLine"
                        Layout.fillWidth: true
                        Layout.topMargin: ThemeSizes.spaceS
                        text: screen.subscriptionActive ? BillingTexts.subscriptionActive
                                                        : BillingTexts.subscriptionInactive
                        font.pixelSize: ThemeSizes.typeBody
                        color: ThemeSizes.inkXl
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                    }
                    SubscriptionBuyBadge {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: ThemeSizes.spaceS
                        visible: !screen.subscriptionActive
                        label: BillingTexts.buy
                        onTap: screen.choosePlan()
                    }
                }
            }

            ColumnLayout {
                objectName: "accountBody"
                Layout.fillWidth: true
                Layout.margins: ThemeSizes.space2xl
                spacing: 0

                BalanceCard {
                    Layout.fillWidth: true
                    amountText: screen.balanceText
                    label: BillingTexts.accountBalance
                    historyLabel: BillingTexts.balanceHistory
                    topUpLabel: BillingTexts.topUpAccount
                    onHistory: screen.openHistory()
                    onTopUp: screen.topUp()
                }

                AccountSectionCard {
                    Layout.fillWidth: true
                    Layout.topMargin: ThemeSizes.spaceXl
                    visible: screen.traffic.shown

                    TrafficSection {
                        objectName: "trafficSection"
                        width: parent.width
                        screen: screen
                    }
                }

                AccountSectionCard {
                    Layout.fillWidth: true
                    Layout.topMargin: ThemeSizes.spaceXl

                    SubscriptionSection {
                        objectName: "subscriptionSection"
                        width: parent.width
                        screen: screen
                    }
                }

                AccountSectionCard {
                    Layout.fillWidth: true
                    Layout.topMargin: ThemeSizes.spaceM

                    ReferralSection {
                        objectName: "referralSection"
                        width: parent.width
                        screen: screen
                    }
                }

                AccountSectionCard {
                    Layout.fillWidth: true
                    Layout.topMargin: ThemeSizes.spaceM

                    AccountSecurityCard {
                        width: parent.width
                        telegramLinked: screen.telegramLinked
                        email: screen.securityEmail
                        passwordConfigured: screen.passwordConfigured
                        onOpen: screen.openSecurity()
                    }
                }

                PaymentErrorNotice {
                    Layout.fillWidth: true
                    Layout.topMargin: visible ? 10 : 0
                    text: screen.paymentError
                }
            }
        }
    }

    // The pull's ring on a disc of its own (the header is the ring's colour),
    // in the header's top margin above the title row: it follows the pull,
    // then turns while the refresh runs.
    Rectangle {
        id: refreshDisc
        objectName: "accountRefreshRing"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        width: 36
        height: 36
        radius: ThemeSizes.radius3xl
        color: ThemePalette.surface
        visible: screen.refreshing || (flick.pullArmed && flick.verticalOvershoot < 0)
        opacity: screen.refreshing ? 1 : Math.min(1, -flick.verticalOvershoot / flick.pullDistance)

        Spinner {
            anchors.centerIn: parent
            size: 24
            running: screen.refreshing
        }
    }
}
