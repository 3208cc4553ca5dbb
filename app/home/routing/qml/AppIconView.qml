// An application's square icon with rounded corners, drawn from the home's
// icon cache; the category glyph on its tint while there is no usable icon
// (none cached, too large or undecodable).
import QtQuick
import Tavin.Settings
import Tavin.Ui

Item {
    id: view

    property string iconUrl
    property string glyph
    property color glyphColor: ThemePalette.seed
    property real size: 36
    property real cornerRadius: ThemeSizes.radiusM
    readonly property bool showsImage: image.status === Image.Ready

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        visible: !view.showsImage
        radius: view.cornerRadius
        color: Qt.rgba(view.glyphColor.r, view.glyphColor.g, view.glyphColor.b, 0.16)

        GlyphText {
            anchors.centerIn: parent
            size: view.size * 0.56
            glyph: view.glyph
            color: view.glyphColor
        }
    }

    Image {
        id: image
        objectName: "appIconImage"
        anchors.fill: parent
        // Synchronous: the provider reads the cache on this thread.
        asynchronous: false
        cache: false
        source: view.iconUrl
        sourceSize.width: view.size
        sourceSize.height: view.size
        visible: view.showsImage
    }
}
