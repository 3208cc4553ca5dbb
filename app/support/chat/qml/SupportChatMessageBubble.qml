// One message: the user's own at the end edge on the accent colour, support's
// at the start edge on a neutral surface; only the body, at most 620 wide.
// Assistive tools read it with its author ("Support: ...").
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

Item {
    id: row

    // The model's roles.
    required property string body
    required property bool own

    // The end edge is the left one when the layout is mirrored.
    readonly property bool atRight: own !== LayoutMirroring.enabled

    objectName: "chatMessage"
    implicitHeight: bubble.height
    Accessible.role: Accessible.StaticText
    Accessible.name: (own ? SupportTexts.messageFromYou : SupportTexts.messageFromSupport).arg(body)

    Rectangle {
        id: bubble
        objectName: row.own ? "ownBubble" : "supportBubble"
        x: row.atRight ? row.width - width : 0
        width: Math.min(Math.min(620, row.width * 0.82), text.implicitWidth + 28)
        height: text.height + 20
        radius: ThemeSizes.radius2xl
        color: row.own ? ThemePalette.seed : ThemePalette.surfaceContainerHigh

        PlainLabel {
            id: text
            objectName: "chatMessageText"
            // The row speaks for it, with the author.
            Accessible.ignored: true
            x: 14
            y: 10
            width: bubble.width - 28
            text: row.body
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: ThemeSizes.typeBodyL
            color: row.own ? "white" : ThemePalette.onSurface
        }
    }
}
