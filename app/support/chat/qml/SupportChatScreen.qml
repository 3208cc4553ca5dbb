// Route "support.chat": the conversation with support. The state joins when
// the page opens and ends the chat when the page goes. The list is a ListView
// over the state's model (a row added per message, bubbles made only where
// seen), scrolled to the end once per frame after any change; the error
// notice sits above the composer, where the user looks after a send. The
// composer has the keys when the page opens and again after a send; a screen
// reader hears the failure and each message that arrives (not the history).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

Rectangle {
    id: screen

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: SupportTexts.chatTitle
    objectName: "supportChatScreen"

    property var route: null
    readonly property alias state: chat

    color: ThemePalette.background

    // Any number of changes between two frames make one scroll.
    property bool scrollPending: false

    SupportChatScreenState {
        id: chat
        onUpdated: {
            screen.scrollPending = true
            if (screen.Window.window)
                screen.Window.window.update()
        }
        onMessageAccepted: input.clear()
    }

    // The next frame's layout is done (the list knows its new rows) when the
    // window has animated; the scroll then moves it in the same frame.
    Connections {
        target: screen.Window.window
        enabled: screen.scrollPending
        function onAfterAnimating() {
            screen.scrollPending = false
            screen.scrollToEnd()
        }
    }

    // The list's end with its bottom margin: positionViewAtEnd lays the last
    // rows out but stops short of the margin.
    function endContentY() {
        list.positionViewAtEnd()
        return Math.max(list.originY - list.topMargin,
                        list.originY + list.contentHeight + list.bottomMargin - list.height)
    }

    function scrollToEnd() {
        if (!list.visible || list.count === 0)
            return
        // The end as the list lays it out, then animated to from where it is.
        const from = list.contentY
        const end = screen.endContentY()
        if (Math.abs(end - from) < 1) {
            list.contentY = end
            return
        }
        list.contentY = from
        scroll.from = from
        scroll.to = end
        scroll.restart()
    }

    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        duration: 180
        easing.type: Easing.Bezier
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        // Rows laid out on the way may move the end a little.
        onFinished: if (!list.atYEnd) list.contentY = screen.endContentY()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: ThemeSizes.spaceS
            Layout.rightMargin: ThemeSizes.spaceS
            Layout.topMargin: ThemeSizes.spaceS
            Layout.bottomMargin: ThemeSizes.space2xs
            spacing: ThemeSizes.space2xs

            IconButton {
                objectName: "supportChatBack"
                glyph: "arrow_back"
                glyphSize: 28
                tooltip: SupportTexts.back
                onClicked: if (screen.route) screen.route.close(undefined)
            }

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: SupportTexts.chatTitle
                font.pixelSize: ThemeSizes.typeHeadlineS
                font.weight: Font.DemiBold
                color: ThemePalette.onSurface
                elide: Text.ElideRight
            }

            Item {
                implicitWidth: 48
                implicitHeight: 48

                IconButton {
                    objectName: "supportChatRefresh"
                    anchors.fill: parent
                    visible: !chat.joining
                    glyph: "autorenew"
                    tooltip: SupportTexts.refreshChat
                    onClicked: chat.refresh()
                }

                Spinner {
                    objectName: "supportChatRefreshBusy"
                    anchors.centerIn: parent
                    visible: chat.joining
                    running: visible
                    size: 22
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // A message that arrives while the chat is open, spoken once.
            Announcer {
                objectName: "supportChatArrival"
                text: chat.arrival
            }

            Spinner {
                objectName: "supportChatLoading"
                anchors.centerIn: parent
                visible: chat.mode === "loading"
                running: visible
                size: 36
            }

            ListView {
                id: list
                objectName: "supportChatList"
                anchors.fill: parent
                visible: chat.mode === "list"
                model: chat.messages
                spacing: ThemeSizes.spaceM
                // Space above the first and below the last bubble (the scroll to
                // the end reaches past the bottom margin itself).
                topMargin: 12
                bottomMargin: 12
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: SupportChatMessageBubble {
                    x: 16
                    width: list.width - 32
                }
            }

            Flickable {
                id: intro
                objectName: "supportChatIntro"
                anchors.fill: parent
                visible: chat.mode === "intro"
                contentWidth: width
                contentHeight: Math.max(height, introColumn.implicitHeight + 48)
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: introColumn
                    width: Math.min(460, intro.width - 48)
                    x: (intro.width - width) / 2
                    y: Math.max(24, (intro.contentHeight - implicitHeight) / 2)
                    spacing: ThemeSizes.spaceXl

                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 72
                        implicitHeight: 72
                        radius: 36
                        color: ThemePalette.primaryContainer

                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "support"
                            size: 36
                            color: ThemePalette.onPrimaryContainer
                        }
                    }

                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: SupportTexts.writeToSupport
                        wrapMode: Text.Wrap
                        font.pixelSize: ThemeSizes.typeHeadline
                        font.weight: Font.Bold
                        color: ThemePalette.onSurface
                    }

                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: SupportTexts.chatIntro
                        wrapMode: Text.Wrap
                        font.pixelSize: ThemeSizes.typeBodyL
                        lineHeight: 1.2
                        color: ThemePalette.onSurfaceVariant
                    }

                    SupportChatErrorNotice {
                        objectName: "supportChatIntroError"
                        Layout.fillWidth: true
                        Layout.topMargin: ThemeSizes.spaceS
                        visible: chat.errorText !== ""
                        text: chat.errorText
                    }
                }
            }
        }

        // Beside the composer: a failed send shows where the user looks, however long the list.
        SupportChatErrorNotice {
            objectName: "supportChatComposerError"
            Layout.fillWidth: true
            Layout.leftMargin: ThemeSizes.spaceM
            Layout.rightMargin: ThemeSizes.spaceM
            Layout.bottomMargin: ThemeSizes.spaceM
            visible: chat.errorText !== "" && chat.mode !== "intro"
            text: chat.errorText
        }

        Rectangle {
            objectName: "supportChatComposer"
            Layout.fillWidth: true
            implicitHeight: composer.implicitHeight + 20
            color: ThemePalette.surfaceContainer

            RowLayout {
                id: composer
                anchors.fill: parent
                anchors.margins: ThemeSizes.spaceM
                spacing: ThemeSizes.spaceS

                ScrollView {
                    id: inputScroll
                    // A focus scope: the composer's focus passes through it.
                    focus: true
                    Layout.fillWidth: true
                    // One line to four, then it scrolls; a line as high as the field lays its lines out.
                    Layout.preferredHeight: Math.min(input.implicitHeight, input.topPadding + input.bottomPadding
                                                     + 4 * (input.lineCount > 0 ? input.contentHeight / input.lineCount : input.font.pixelSize * 1.4))

                    TextArea {
                        id: input
                        objectName: "supportChatInput"
                        // The chat opens with the keys in its composer.
                        focus: true
                        Accessible.name: SupportTexts.messageHint
                        placeholderText: SupportTexts.messageHint
                        leftPadding: ThemeSizes.spaceXl
                        rightPadding: ThemeSizes.spaceXl
                        topPadding: ThemeSizes.spaceL
                        bottomPadding: ThemeSizes.spaceL
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: ThemeSizes.typeBodyL
                        color: ThemePalette.onSurface
                        horizontalAlignment: TextEdit.AlignLeft
                        // Ctrl+Enter sends as the button does; Enter alone keeps the line break.
                        Keys.onPressed: event => {
                            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                    && (event.modifiers & Qt.ControlModifier)) {
                                event.accepted = true
                                if (!chat.sending)
                                    chat.sendMessage(input.text)
                            }
                        }
                        background: FieldFrame {
                            radius: ThemeSizes.radiusXl
                            restWidth: 1
                        }
                    }
                }

                Item {
                    Layout.alignment: Qt.AlignBottom
                    implicitWidth: 48
                    implicitHeight: 48

                    IconButton {
                        objectName: "supportChatSend"
                        anchors.fill: parent
                        visible: !chat.sending
                        // Nothing to send while the composer holds only blanks.
                        enabled: input.text.trim().length > 0
                        glyph: "send"
                        color: ThemePalette.primary
                        tooltip: SupportTexts.send
                        // The composer asks for the keys back before the button hides
                        // while sending, as after Ctrl+Enter: the next message is typed there.
                        onClicked: {
                            inputScroll.focus = true
                            chat.sendMessage(input.text)
                        }
                    }

                    Spinner {
                        objectName: "supportChatSending"
                        anchors.centerIn: parent
                        visible: chat.sending
                        running: visible
                        size: 22
                    }
                }
            }
        }
    }
}
