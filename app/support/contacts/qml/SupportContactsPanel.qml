// The support section's contents: a loading line, the unavailable line, or
// the description, working hours, tips, the chat and Telegram buttons and one
// card per contact. `info` is a support info map (title, description,
// workingHours, quickActions, contacts).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

ColumnLayout {
    id: panel

    property bool loading: false
    property var info: null
    property bool linkBusy: false

    signal openSupportTelegram()
    signal openSupportChat()
    signal openContact(var contact)
    signal copyContact(string text)

    readonly property bool hasInfo: info !== null && info !== undefined
    readonly property var contacts: hasInfo && info.contacts ? info.contacts : []
    readonly property bool hasSupportBot: contacts.some(function (c) {
        return String(c.kind).toLowerCase() === "telegram_support_bot"
    })
    readonly property var tips: hasInfo && info.quickActions
                                ? info.quickActions.filter(function (t) { return String(t).trim() !== "" }) : []

    objectName: "supportContactsPanel"

    // Keeps a control that takes keyboard focus inside the scrolling page around the panel.
    function reveal(item) {
        const scroll = "contentY"
        let page = panel.parent
        // The nearest Flickable: the item with a scroll position.
        while (page && page[scroll] === undefined)
            page = page.parent
        if (!page)
            return
        const height = "contentHeight"
        // Where the item lies in the page's visible area.
        const top = item.mapToItem(page, 0, 0).y
        if (top + item.height > page.height)
            page[scroll] = Math.min(page[height] - page.height, page[scroll] + top + item.height - page.height + 16)
        else if (top < 0)
            page[scroll] = Math.max(0, page[scroll] + top - 16)
    }
    spacing: ThemeSizes.spaceM

    RowLayout {
        objectName: "supportContactsLoading"
        visible: panel.loading && !panel.hasInfo
        spacing: ThemeSizes.spaceM

        Spinner {
            size: 20
            running: parent.visible
        }

        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: SupportTexts.loadingContacts
            wrapMode: Text.Wrap
            font.pixelSize: ThemeSizes.typeBody
            color: ThemePalette.onSurfaceVariant
        }
    }

    Label {
        id: unavailable
        objectName: "supportContactsUnavailable"
        Layout.fillWidth: true
        visible: !panel.loading && !panel.hasInfo
        horizontalAlignment: Text.AlignLeft
        text: SupportTexts.contactsUnavailable
        wrapMode: Text.Wrap
        font.pixelSize: ThemeSizes.typeBody
        color: ThemePalette.onSurfaceVariant

        Announcer {
            text: unavailable.text
        }
    }

    PlainLabel {
        objectName: "supportDescription"
        Layout.fillWidth: true
        visible: panel.hasInfo && text.trim() !== ""
        horizontalAlignment: Text.AlignLeft
        text: panel.hasInfo ? panel.info.description : ""
        wrapMode: Text.Wrap
        font.pixelSize: ThemeSizes.typeBody
        lineHeight: 1.15
        color: ThemePalette.onSurface
    }

    RowLayout {
        objectName: "supportWorkingHours"
        Layout.fillWidth: true
        visible: panel.hasInfo && hoursLabel.text.trim() !== ""
        spacing: ThemeSizes.spaceS

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            name: "timer"
            size: 18
            color: ThemePalette.onSurfaceVariant
        }

        PlainLabel {
            id: hoursLabel
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: panel.hasInfo ? panel.info.workingHours : ""
            wrapMode: Text.Wrap
            font.pixelSize: ThemeSizes.typeBody
            color: ThemePalette.onSurfaceVariant
        }
    }

    // A tip's bullet is a column of its own, at the start of the row in the
    // interface's direction, so a tip in Latin letters (the built-in ones in
    // Arabic) keeps its bullet at the right there and wraps beside it.
    Repeater {
        model: panel.tips

        RowLayout {
            id: tip
            required property string modelData
            objectName: "supportTip"
            Layout.fillWidth: true
            spacing: ThemeSizes.spaceS

            Label {
                Layout.alignment: Qt.AlignTop
                // A mark, not a text to read out.
                Accessible.ignored: true
                text: "•"
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.onSurfaceVariant
            }

            PlainLabel {
                objectName: "supportTipText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: tip.modelData.trim()
                wrapMode: Text.Wrap
                font.pixelSize: ThemeSizes.typeBodyS
                color: ThemePalette.onSurfaceVariant
            }
        }
    }

    ActionButton {
        objectName: "openSupportChatButton"
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.space2xs
        visible: panel.hasInfo
        text: SupportTexts.openInAppChat
        glyph: "support"
        onClicked: panel.openSupportChat()
        onActiveFocusChanged: if (activeFocus) panel.reveal(this)
    }

    ActionButton {
        objectName: "openSupportTelegramButton"
        Layout.fillWidth: true
        visible: panel.hasInfo && panel.hasSupportBot
        kind: "tonal"
        text: panel.linkBusy ? SupportTexts.preparingSecureLink : SupportTexts.openLinkedTelegram
        glyph: "send"
        busy: panel.linkBusy
        enabled: !panel.linkBusy
        onClicked: panel.openSupportTelegram()
        onActiveFocusChanged: if (activeFocus) panel.reveal(this)
    }

    Repeater {
        model: panel.hasInfo ? panel.contacts : []

        SupportContactCard {
            id: contactCard
            required property var modelData
            Layout.fillWidth: true
            contact: contactCard.modelData
            onOpen: panel.openContact(contactCard.modelData)
            onCopy: function (text) { panel.copyContact(text) }
            onFocusEntered: panel.reveal(contactCard)
        }
    }
}
