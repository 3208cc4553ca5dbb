// Route "support.chat": the conversation with support. The state joins when
// the page opens and ends the chat when the page goes. The list is a Column in
// a Flickable (bubbles of any height, scrolled to the end after every change).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

Rectangle {
    id: screen
    objectName: "supportChatScreen"

    property var route: null
    readonly property alias state: chat

    color: ThemePalette.background

    SupportChatScreenState {
        id: chat
        onChanged: scrollSoon.restart()
        onMessageAccepted: input.clear()
    }

    function scrollToEnd() {
        if (!list.visible)
            return
        const end = Math.max(0, list.contentHeight - list.height)
        if (Math.abs(list.contentY - end) < 1)
            return
        scroll.to = end
        scroll.restart()
    }

    // After the next frame's layout: the list has its new height.
    Timer {
        id: scrollSoon
        interval: 0
        onTriggered: screen.scrollToEnd()
    }

    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        duration: 180
        easing.type: Easing.Bezier
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            spacing: 4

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
                font.pixelSize: 20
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

            Spinner {
                objectName: "supportChatLoading"
                anchors.centerIn: parent
                visible: chat.mode === "loading"
                running: visible
                size: 36
            }

            Flickable {
                id: list
                objectName: "supportChatList"
                anchors.fill: parent
                visible: chat.mode === "list"
                contentWidth: width
                contentHeight: bubbles.implicitHeight + 24
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: bubbles
                    x: 16
                    y: 12
                    width: list.width - 32
                    spacing: 10

                    SupportChatErrorNotice {
                        width: bubbles.width
                        visible: chat.errorText !== ""
                        text: chat.errorText
                    }

                    Repeater {
                        model: list.visible ? chat.messages : []

                        SupportChatMessageBubble {
                            id: bubble
                            required property var modelData
                            width: bubbles.width
                            body: bubble.modelData.body
                            own: bubble.modelData.own
                        }
                    }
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
                    spacing: 14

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
                        font.pixelSize: 22
                        font.weight: Font.Bold
                        color: ThemePalette.onSurface
                    }

                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: SupportTexts.chatIntro
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        lineHeight: 1.2
                        color: ThemePalette.onSurfaceVariant
                    }

                    SupportChatErrorNotice {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: chat.errorText !== ""
                        text: chat.errorText
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: composer.implicitHeight + 20
            color: ThemePalette.surfaceContainer

            RowLayout {
                id: composer
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8

                ScrollView {
                    id: inputScroll
                    Layout.fillWidth: true
                    // One line to four, then it scrolls.
                    Layout.preferredHeight: Math.min(input.implicitHeight, 4 * input.font.pixelSize * 1.45 + input.topPadding + input.bottomPadding)

                    TextArea {
                        id: input
                        objectName: "supportChatInput"
                        Accessible.name: SupportTexts.messageHint
                        placeholderText: SupportTexts.messageHint
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 12
                        bottomPadding: 12
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 15
                        color: ThemePalette.onSurface
                        horizontalAlignment: TextEdit.AlignLeft
                        background: Rectangle {
                            radius: 14
                            color: ThemePalette.surfaceContainerHigh
                            border.color: input.activeFocus ? ThemePalette.primary : Qt.rgba(1, 1, 1, 0.08)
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
                        glyph: "send"
                        color: ThemePalette.primary
                        tooltip: SupportTexts.send
                        onClicked: chat.sendMessage(input.text)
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
