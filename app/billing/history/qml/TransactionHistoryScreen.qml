// Route billing_routes::transactionHistory: the account's newest balance movements
// in a content-sized sheet, with a refresh and a close button.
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
    readonly property string title: BillingTexts.historyTitle
    objectName: "profile_transaction_history_sheet"

    property QtObject route: null
    property TransactionHistoryScreenState history: null
    readonly property bool loading: history !== null && history.loading
    readonly property int count: history ? history.count : 0

    implicitHeight: header.implicitHeight + 16 + (count > 0 ? list.contentHeight : 180) + 24

    RowLayout {
        id: header
        x: 20
        y: 0
        width: root.width - 40
        spacing: ThemeSizes.space2xs

        Label {
            Layout.fillWidth: true
            text: BillingTexts.historyTitle
            font.pixelSize: ThemeSizes.typeHeadlineS
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            color: ThemePalette.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        Item {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            IconButton {
                objectName: "transactionHistoryRefresh"
                anchors.fill: parent
                visible: !root.loading
                glyph: "autorenew"
                tooltip: BillingTexts.historyRefresh
                enabled: !root.loading
                onClicked: root.history.refreshAction()
            }
            Spinner {
                objectName: "transactionHistoryRefreshRing"
                anchors.centerIn: parent
                visible: root.loading
                running: visible
                width: 20
                height: 20
            }
        }
        IconButton {
            objectName: "transactionHistoryClose"
            glyph: "close"
            tooltip: BillingTexts.close
            onClicked: root.history.close()
        }
    }

    Item {
        id: listArea
        x: 20
        anchors.top: header.bottom
        anchors.topMargin: ThemeSizes.space2xl
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ThemeSizes.space5xl
        width: root.width - 40

        Spinner {
            objectName: "transactionHistoryLoading"
            anchors.centerIn: parent
            visible: root.loading && root.count === 0
            running: visible
            width: 32
            height: 32
        }

        ListView {
            id: list
            objectName: "transactionHistoryList"
            anchors.fill: parent
            visible: root.count > 0
            clip: true
            spacing: ThemeSizes.spaceS
            boundsBehavior: Flickable.StopAtBounds
            model: root.history ? root.history.rows : null
            ScrollBar.vertical: ScrollBar {}

            delegate: TransactionRow {
                required title
                required subtitle
                required amount
                required debit
                required property int index
                objectName: "transactionRow_" + index
                width: list.width
            }
        }

        TransactionsMessage {
            objectName: "transactionHistoryMessage"
            anchors.centerIn: parent
            width: parent.width
            visible: root.count === 0 && !root.loading
            readonly property bool failed: root.history !== null && root.history.errorText !== ""
            glyph: failed ? "warning" : "info"
            text: failed ? root.history.errorText : BillingTexts.historyEmpty
        }
    }
}
