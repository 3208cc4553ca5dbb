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

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: page.sheet && page.sheet.isRegistration ? SignInTexts.tgTitleRegister : SignInTexts.tgTitleSignIn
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
                // Named with what it closes; as a back arrow, "Back".
                readonly property string label: !page.sheet || !page.sheet.fullScreenDialog ? SignInTexts.back
                    : page.sheet.isRegistration ? SignInTexts.tgCloseRegister : SignInTexts.tgCloseSignIn
                ToolTip.visible: hovered
                ToolTip.text: label
                Accessible.name: label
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

                    TelegramChallengeFacts {
                        Layout.fillWidth: true
                        sheet: page.sheet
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

                    TelegramProxyCard {
                        Layout.fillWidth: true
                        sheet: page.sheet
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

                TelegramHowItWorks {
                    Layout.fillWidth: true
                }
            }
        }
    }
}
