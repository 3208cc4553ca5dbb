// The payment sheet (route "billing.payment"): a header over the content of
// the current step. A change of step cross-fades the contents over 220 ms
// while the height follows; the outgoing content takes no input meanwhile.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Item {
    id: root
    objectName: "paymentSheet"

    property RouteContext route
    property PaymentSheetState sheet

    readonly property int contentWidth: Math.min(width, 640) - 40

    // Arabic reads right to left; painted items keep their drawing.
    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    Binding {
        target: root.sheet
        property: "window"
        value: root.Window.window
    }

    // One step's content: shown (and usable) while it is the current step.
    component StepPane: Column {
        id: pane
        property int index
        readonly property bool current: root.sheet.step === index
        width: root.contentWidth
        spacing: ThemeSizes.spaceL
        opacity: current ? 1 : 0
        visible: opacity > 0
        enabled: current
        Behavior on opacity {
            NumberAnimation {
                duration: 220
                easing.type: pane.current ? Easing.OutCubic : Easing.InCubic
            }
        }
    }

    component BodyText: PlainLabel {
        width: root.contentWidth
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        font.pixelSize: ThemeSizes.typeBody
        color: ThemePalette.onSurfaceVariant
    }

    component StepIcon: Rectangle {
        property string glyph
        property color tint
        width: 72
        height: 72
        radius: 36
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
        SymbolIcon {
            anchors.centerIn: parent
            name: parent.glyph
            size: 36
            color: parent.tint
        }
    }


    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: (root.width - root.contentWidth) / 2
            width: root.contentWidth
            spacing: ThemeSizes.space2xl

            PaymentSheetHeader {
                width: parent.width
                title: root.sheet.view.title
                closable: root.sheet.view.closable
                onCloseRequested: root.sheet.close()
            }

            Item {
                id: steps
                width: parent.width
                readonly property Item currentPane: [methodPane, formPane, loadingPane, successPane, errorPane][root.sheet.step]
                height: currentPane ? currentPane.implicitHeight : 0
                clip: true
                Behavior on height {
                    NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
                }

                StepPane {
                    id: methodPane
                    objectName: "method"
                    index: 0

                    Repeater {
                        model: root.sheet.view.methods
                        // A tile, the locked Stars tile or a note: the one the entry names is shown.
                        delegate: Item {
                            id: entry
                            required property var modelData
                            readonly property string kind: modelData.entry
                            width: root.contentWidth
                            height: kind === "tile" ? tile.implicitHeight
                                    : kind === "locked" ? locked.implicitHeight : note.implicitHeight

                            PaymentMethodTile {
                                id: tile
                                visible: entry.kind === "tile"
                                width: parent.width
                                objectName: visible ? entry.modelData.id : ""
                                title: visible ? entry.modelData.title : ""
                                subtitle: visible ? entry.modelData.subtitle : ""
                                glyph: visible ? entry.modelData.glyph : ""
                                iconColor: BillingPalette.accent(visible ? entry.modelData.accent : "")
                                onClicked: {
                                    if (entry.modelData.action === "balance")
                                        root.sheet.tapBalance()
                                    else
                                        root.sheet.chooseMethod(entry.modelData.action)
                                }
                            }
                            TelegramStarsLockedTile {
                                id: locked
                                visible: entry.kind === "locked"
                                width: parent.width
                                named: visible
                                onLinkTelegram: root.sheet.linkTelegram()
                            }
                            Rectangle {
                                id: note
                                visible: entry.kind === "note"
                                objectName: visible ? "methodNote" : ""
                                width: parent.width
                                implicitHeight: noteText.implicitHeight + 24
                                radius: ThemeSizes.radius2xl
                                color: "transparent"
                                border.width: 1
                                border.color: ThemePalette.outline
                                PlainLabel {
                                    id: noteText
                                    anchors.fill: parent
                                    anchors.margins: ThemeSizes.spaceL
                                    horizontalAlignment: Text.AlignLeft
                                    verticalAlignment: Text.AlignVCenter
                                    wrapMode: Text.Wrap
                                    text: note.visible ? entry.modelData.title : ""
                                    font.pixelSize: ThemeSizes.typeBody
                                    color: ThemePalette.onSurfaceVariant
                                }
                            }
                        }
                    }
                }

                StepPane {
                    id: formPane
                    objectName: "form"
                    index: 1

                    ActionButton {
                        objectName: "paymentBack"
                        // At the start of the reading direction (anchors mirror in Arabic).
                        anchors.left: parent.left
                        kind: "text"
                        small: true
                        text: BillingTexts.sheetBack
                        onClicked: root.sheet.back()
                    }

                    PlainLabel {
                        objectName: "paymentFormLabel"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: root.sheet.view.formLabel
                        font.pixelSize: ThemeSizes.typeBody
                        font.weight: Font.Medium
                        color: ThemePalette.onSurface
                        wrapMode: Text.Wrap
                    }

                    Rectangle {
                        objectName: "paymentFixedAmount"
                        visible: root.sheet.view.fixedAmount
                        width: parent.width
                        height: 52
                        radius: ThemeSizes.radiusL
                        color: ThemePalette.surfaceContainerHigh
                        PlainLabel {
                            anchors.fill: parent
                            anchors.leftMargin: ThemeSizes.space2xl
                            anchors.rightMargin: ThemeSizes.space2xl
                            horizontalAlignment: Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                            text: root.sheet.view.fixedAmountText
                            font.pixelSize: ThemeSizes.typeTitleL
                            font.weight: Font.DemiBold
                            color: ThemePalette.onSurface
                        }
                    }

                    TextField {
                        id: amountInput
                        objectName: "paymentAmountField"
                        Accessible.name: BillingTexts.enterAmount
                        visible: !root.sheet.view.fixedAmount
                        width: parent.width
                        text: root.sheet.amountField
                        placeholderText: BillingTexts.enterAmount
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        font.pixelSize: ThemeSizes.typeTitleL
                        color: ThemePalette.onSurface
                        placeholderTextColor: ThemeSizes.ink3xs
                        horizontalAlignment: Text.AlignLeft
                        leftPadding: ThemeSizes.space2xl
                        rightPadding: ThemeSizes.space2xl
                        onTextEdited: root.sheet.amountField = text
                        Keys.onReturnPressed: if (root.sheet.view.submitEnabled) root.sheet.tapSubmit()
                        background: FieldFrame {
                            field: amountInput
                            implicitHeight: 52
                        }
                    }

                    Flow {
                        visible: !root.sheet.view.fixedAmount
                        width: parent.width
                        spacing: ThemeSizes.spaceS
                        Repeater {
                            model: root.sheet.view.presets
                            delegate: AmountPresetChip {
                                required property var modelData
                                amount: modelData.amount
                                text: modelData.label
                                selected: modelData.selected
                                onClicked: root.sheet.choosePreset(amount)
                            }
                        }
                    }

                    Label {
                        visible: root.sheet.view.cryptoShown
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: BillingTexts.paymentCurrency
                        font.pixelSize: ThemeSizes.typeBody
                        font.weight: Font.Medium
                        color: ThemePalette.onSurface
                    }

                    Flow {
                        id: currencyFlow
                        visible: root.sheet.view.cryptoShown
                        width: parent.width
                        spacing: ThemeSizes.spaceS
                        readonly property real chipWidth: width >= 220 ? (width - 8) / 2 : width
                        Repeater {
                            model: root.sheet.view.cryptoChips
                            delegate: CryptoCurrencyChip {
                                required property var modelData
                                width: currencyFlow.chipWidth
                                code: modelData.code
                                selected: modelData.selected
                                onClicked: root.sheet.chooseCryptoCurrency(code)
                            }
                        }
                    }

                    Rectangle {
                        objectName: "starsNotice"
                        visible: root.sheet.view.starsNoticeShown
                        width: parent.width
                        height: noticeText.implicitHeight + 24
                        radius: ThemeSizes.radiusL
                        color: Qt.rgba(BillingPalette.stars.r, BillingPalette.stars.g, BillingPalette.stars.b, 0.14)
                        border.width: 1
                        border.color: Qt.rgba(BillingPalette.stars.r, BillingPalette.stars.g, BillingPalette.stars.b, 0.4)
                        Label {
                            id: noticeText
                            anchors.fill: parent
                            anchors.margins: ThemeSizes.spaceL
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            text: BillingTexts.starsNotice
                            font.pixelSize: ThemeSizes.typeBodyS
                            color: ThemePalette.onSurface
                        }
                    }

                    ActionButton {
                        objectName: "paymentSubmit"
                        width: parent.width
                        height: Math.max(48, implicitHeight)
                        text: root.sheet.view.submitLabel
                        enabled: root.sheet.view.submitEnabled
                        onClicked: root.sheet.tapSubmit()
                    }
                }

                StepPane {
                    id: loadingPane
                    objectName: "loading"
                    index: 2
                    topPadding: ThemeSizes.spaceS

                    Item {
                        width: parent.width
                        height: 80
                        Spinner {
                            anchors.centerIn: parent
                            size: 76
                            running: loadingPane.current
                        }
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "card"
                            size: 32
                            color: BillingPalette.card
                        }
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: BillingTexts.processingPayment
                        font.pixelSize: ThemeSizes.typeTitleL
                        font.bold: true
                        color: ThemePalette.onSurface
                        wrapMode: Text.Wrap
                    }
                    BodyText {
                        objectName: "paymentLoadingLine"
                        horizontalAlignment: Text.AlignHCenter
                        text: root.sheet.view.loadingLine
                    }
                    BodyText {
                        visible: root.sheet.view.preparingInvoiceShown
                        horizontalAlignment: Text.AlignHCenter
                        text: BillingTexts.preparingInvoice
                    }
                }

                StepPane {
                    id: successPane
                    objectName: "success"
                    index: 3
                    topPadding: ThemeSizes.spaceS

                    StepIcon {
                        objectName: root.sheet.view.successPending ? "paymentPendingIcon" : "paymentDoneIcon"
                        glyph: root.sheet.view.successPending ? "timer" : "check"
                        tint: root.sheet.view.successPending ? BillingPalette.card : ThemePalette.success
                    }
                    PlainLabel {
                        objectName: "paymentSuccessTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.sheet.view.successTitle
                        font.pixelSize: ThemeSizes.typeHeadlineS
                        font.bold: true
                        color: ThemePalette.onSurface
                        wrapMode: Text.Wrap
                    }
                    BodyText {
                        objectName: "paymentSuccessText"
                        horizontalAlignment: Text.AlignHCenter
                        text: root.sheet.view.successText
                    }
                    PaymentLinkCard {
                        visible: root.sheet.view.linkUrl !== ""
                        width: parent.width
                        url: root.sheet.view.linkUrl
                        host: root.sheet.view.linkHost
                        onClicked: root.sheet.tapPaymentLink()
                    }
                    // The launcher's failure, as the other links show theirs.
                    Label {
                        objectName: "paymentLinkError"
                        visible: root.sheet.view.linkError !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: root.sheet.view.linkError
                        font.pixelSize: ThemeSizes.typeBodyS
                        color: ThemePalette.danger
                        wrapMode: Text.Wrap
                    }
                    ActionButton {
                        objectName: "paymentDone"
                        width: parent.width
                        text: BillingTexts.done
                        onClicked: root.sheet.close()
                    }
                }

                StepPane {
                    id: errorPane
                    objectName: "payment-error-step"
                    index: 4
                    topPadding: ThemeSizes.spaceS

                    StepIcon {
                        glyph: "error"
                        tint: ThemePalette.danger
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: BillingTexts.paymentError
                        font.pixelSize: ThemeSizes.typeHeadlineS
                        font.bold: true
                        color: ThemePalette.onSurface
                        wrapMode: Text.Wrap
                    }
                    BodyText {
                        objectName: "paymentErrorText"
                        horizontalAlignment: Text.AlignHCenter
                        text: root.sheet.view.errorText
                    }
                    Row {
                        width: parent.width
                        spacing: ThemeSizes.spaceL
                        ActionButton {
                            objectName: "paymentTryAgain"
                            width: (parent.width - parent.spacing) / 2
                            kind: "tonal"
                            text: BillingTexts.tryAgain
                            onClicked: root.sheet.tryAgain()
                        }
                        ActionButton {
                            objectName: "paymentErrorClose"
                            width: (parent.width - parent.spacing) / 2
                            text: BillingTexts.close
                            onClicked: root.sheet.close()
                        }
                    }
                }
            }
        }
    }
}
