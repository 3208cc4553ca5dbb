// Route "accounts.telegramSignIn": the Telegram sign-in sheet, a page of its own
// with a title bar (close button as a full-screen dialog, else back).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Rectangle {
    id: page
    objectName: "telegramSignInSheet"

    property RouteContext route: null
    property TelegramSignInSheetState sheet: null
    readonly property color telegramBlue: ThemePalette.telegramBrand

    color: ThemePalette.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Title bar.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: ThemeSizes.spaceS
            Layout.rightMargin: ThemeSizes.space2xl
            Layout.topMargin: ThemeSizes.spaceS
            Layout.bottomMargin: ThemeSizes.space2xs
            spacing: ThemeSizes.space2xs

            ToolButton {
                id: closeButton
                objectName: "telegramSheetCloseButton"
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: page.sheet && page.sheet.fullScreenDialog ? SignInTexts.close : SignInTexts.back
                onClicked: if (page.route) page.route.dismiss()

                SymbolIcon {
                    anchors.centerIn: parent
                    name: page.sheet && page.sheet.fullScreenDialog ? "close" : "arrow_back"
                    mirrored: closeButton.LayoutMirroring.enabled
                    size: 24
                    color: ThemePalette.onSurface
                }
            }

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: page.sheet && page.sheet.isRegistration ? SignInTexts.tgTitleRegister : SignInTexts.tgTitleSignIn
                font.pixelSize: ThemeSizes.typeHeadline
                font.weight: Font.DemiBold
                color: ThemePalette.onSurface
                elide: Text.ElideRight
            }
        }

        Flickable {
            id: scroller
            objectName: "telegramSheetScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: body.implicitHeight + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                x: Math.round((scroller.width - width) / 2)
                y: 20
                width: Math.min(scroller.width - 40, 560)
                spacing: ThemeSizes.space2xl

                FlowCard {
                    Layout.fillWidth: true

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: ThemeSizes.spaceXl

                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 48
                            implicitHeight: 48
                            radius: ThemeSizes.radiusL
                            color: page.telegramBlue

                            SymbolIcon {
                                anchors.centerIn: parent
                                name: "send"
                                size: 24
                                color: "white"
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: ThemeSizes.spaceXs

                            Label {
                                Layout.fillWidth: true
                                text: page.sheet && page.sheet.isRegistration ? SignInTexts.tgHeadingRegister : SignInTexts.tgHeadingSignIn
                                font.pixelSize: ThemeSizes.typeTitleL
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                                color: ThemePalette.onSurface
                                horizontalAlignment: Text.AlignLeft
                            }

                            Label {
                                Layout.fillWidth: true
                                text: SignInTexts.tgInstruction
                                font.pixelSize: ThemeSizes.typeBody
                                wrapMode: Text.Wrap
                                color: ThemePalette.onSurfaceVariant
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                    }

                    // The status badge.
                    Rectangle {
                        objectName: "telegramStatusBadge"
                        Layout.alignment: Qt.AlignLeft
                        Layout.maximumWidth: parent.width
                        implicitWidth: badgeLabel.implicitWidth + 24
                        implicitHeight: badgeLabel.implicitHeight + 10
                        radius: height / 2
                        // Expired and cancelled take the error line's colours; the rest stay neutral.
                        color: page.sheet && page.sheet.badgeIsError ? ThemePalette.errorContainer : ThemePalette.surfaceContainerHigh
                        border.width: page.sheet && page.sheet.badgeIsError ? 0 : 1
                        border.color: ThemePalette.outline

                        PlainLabel {
                            id: badgeLabel
                            objectName: "telegramStatusBadgeText"
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, parent.Layout.maximumWidth - 24)
                            text: page.sheet ? page.sheet.badgeText : ""
                            font.pixelSize: ThemeSizes.typeBodyS
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                            color: page.sheet && page.sheet.badgeIsError ? ThemePalette.onErrorContainer : ThemePalette.onSurface
                        }
                    }

                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: ThemeSizes.spaceL
                        rowSpacing: ThemeSizes.spaceS

                        Label {
                            Layout.preferredWidth: 110
                            text: SignInTexts.tgBot
                            color: ThemePalette.onSurfaceVariant
                            font.pixelSize: ThemeSizes.typeBody
                            horizontalAlignment: Text.AlignLeft
                        }
                        PlainLabel {
                            objectName: "telegramBotValue"
                            Layout.fillWidth: true
                            text: page.sheet ? page.sheet.botText : ""
                            color: ThemePalette.onSurface
                            font.pixelSize: ThemeSizes.typeBody
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            Layout.preferredWidth: 110
                            text: SignInTexts.tgExpires
                            color: ThemePalette.onSurfaceVariant
                            font.pixelSize: ThemeSizes.typeBody
                            horizontalAlignment: Text.AlignLeft
                        }
                        PlainLabel {
                            objectName: "telegramExpiryValue"
                            Layout.fillWidth: true
                            text: page.sheet ? page.sheet.expiryText : ""
                            color: ThemePalette.onSurface
                            font.pixelSize: ThemeSizes.typeBody
                            font.weight: Font.Bold
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            Layout.preferredWidth: 110
                            visible: page.sheet && page.sheet.confirmedName !== ""
                            text: SignInTexts.tgConfirmedRow
                            color: ThemePalette.onSurfaceVariant
                            font.pixelSize: ThemeSizes.typeBody
                            horizontalAlignment: Text.AlignLeft
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            visible: page.sheet && page.sheet.confirmedName !== ""
                            text: page.sheet ? page.sheet.confirmedName : ""
                            color: ThemePalette.onSurface
                            font.pixelSize: ThemeSizes.typeBody
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                    }

                    // The large button.
                    ActionButton {
                        id: openButton
                        objectName: "telegram_sign_in_button"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 60
                        topInset: 6
                        bottomInset: 6
                        // Nothing to open before a challenge exists (its creation failed).
                        enabled: page.sheet && page.sheet.hasChallenge && !page.sheet.starting && !page.sheet.finishing
                        accent: ThemePalette.telegramBrand
                        cornerRadius: ThemeSizes.radiusXl
                        glyph: "send"
                        busy: page.sheet && page.sheet.openingTelegram
                        fontSize: ThemeSizes.typeTitleS
                        fontWeight: Font.DemiBold
                        text: page.sheet && page.sheet.isRegistration ? SignInTexts.tgOpenRegister : SignInTexts.tgOpenSignIn
                        onClicked: page.sheet.openTelegramAction()
                    }

                    // The free-proxy card.
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: proxyColumn.implicitHeight + 28
                        radius: ThemeSizes.radiusL
                        color: ThemePalette.surfaceContainerHigh

                        ColumnLayout {
                            id: proxyColumn
                            x: 14
                            y: 14
                            width: parent.width - 28
                            spacing: ThemeSizes.spaceXs

                            Label {
                                Layout.fillWidth: true
                                text: SignInTexts.tgProxyHeading
                                font.pixelSize: ThemeSizes.typeBodyL
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                                color: ThemePalette.onSurface
                                horizontalAlignment: Text.AlignLeft
                            }
                            Label {
                                Layout.fillWidth: true
                                text: SignInTexts.tgProxyExplain
                                font.pixelSize: ThemeSizes.typeBodyS
                                wrapMode: Text.Wrap
                                color: ThemePalette.onSurfaceVariant
                                horizontalAlignment: Text.AlignLeft
                            }
                            Repeater {
                                model: [SignInTexts.tgProxyStep1, SignInTexts.tgProxyStep2, SignInTexts.tgProxyStep3]

                                PlainLabel {
                                    required property int index
                                    required property string modelData
                                    Layout.fillWidth: true
                                    text: (index + 1) + ". " + modelData
                                    font.pixelSize: ThemeSizes.typeBodyS
                                    wrapMode: Text.Wrap
                                    color: ThemePalette.onSurface
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                            ActionButton {
                                id: proxyButton
                                objectName: "telegramFreeProxyButton"
                                Layout.fillWidth: true
                                Layout.topMargin: ThemeSizes.space2xs
                                implicitHeight: 56
                                topInset: 6
                                bottomInset: 6
                                kind: "outlined"
                                pill: true
                                small: true
                                cornerRadius: (height - topInset - bottomInset) / 2
                                enabled: page.sheet && !page.sheet.freeProxyBusy
                                busy: page.sheet && page.sheet.freeProxyBusy
                                glyphSize: 18
                                text: SignInTexts.tgProxyButton
                                onClicked: page.sheet.openFreeProxyAction()
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: ThemeSizes.spaceM

                        ActionButton {
                            kind: "tonal"
                            pill: true
                            small: true
                            objectName: "telegramCheckStatusButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            text: SignInTexts.tgCheckStatus
                            font.capitalization: Font.MixedCase
                            enabled: page.sheet && !page.sheet.starting && !page.sheet.finishing
                            onClicked: page.sheet.checkStatus()
                        }
                        ActionButton {
                            kind: "tonal"
                            pill: true
                            small: true
                            objectName: "telegramNewRequestButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            text: SignInTexts.tgNewRequest
                            font.capitalization: Font.MixedCase
                            enabled: page.sheet && !page.sheet.starting
                            onClicked: page.sheet.requestNewChallenge()
                        }
                    }
                }

                // The information and error lines.
                StatusLine {
                    objectName: "telegramInfoLine"
                    Layout.fillWidth: true
                    visible: page.sheet && page.sheet.infoText !== ""
                    text: page.sheet ? page.sheet.infoText : ""
                }
                StatusLine {
                    objectName: "telegramErrorLine"
                    Layout.fillWidth: true
                    visible: page.sheet && page.sheet.errorText !== ""
                    text: page.sheet ? page.sheet.errorText : ""
                    error: true
                }

                FlowCard {
                    objectName: "telegram_auth_widget"
                    Layout.fillWidth: true
                    spacing: ThemeSizes.spaceM

                    Label {
                        Layout.fillWidth: true
                        text: SignInTexts.tgHowItWorks
                        font.pixelSize: ThemeSizes.typeTitleS
                        font.weight: Font.DemiBold
                        color: ThemePalette.onSurface
                        horizontalAlignment: Text.AlignLeft
                    }
                    Repeater {
                        model: [SignInTexts.tgStep1, SignInTexts.tgStep2, SignInTexts.tgStep3, SignInTexts.tgStep4]

                        RowLayout {
                            id: stepRow
                            required property int index
                            required property string modelData
                            Layout.fillWidth: true
                            spacing: ThemeSizes.spaceM

                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                implicitWidth: 24
                                implicitHeight: 24
                                radius: ThemeSizes.radiusL
                                color: ThemePalette.primaryContainer

                                PlainLabel {
                                    anchors.centerIn: parent
                                    text: stepRow.index + 1
                                    font.pixelSize: ThemeSizes.typeCaption
                                    font.weight: Font.Bold
                                    color: ThemePalette.onPrimaryContainer
                                }
                            }
                            PlainLabel {
                                Layout.fillWidth: true
                                text: stepRow.modelData
                                font.pixelSize: ThemeSizes.typeBody
                                wrapMode: Text.Wrap
                                color: ThemePalette.onSurface
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                    }
                }
            }
        }
    }
}
