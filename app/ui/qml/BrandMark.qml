// The branding image above the application's name, as the gates show it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui

ColumnLayout {
    id: mark

    property int imageSize: 112

    spacing: ThemeSizes.space5xl

    Image {
        objectName: "brandingImage"
        Layout.alignment: Qt.AlignHCenter
        source: "qrc:/assets/branding/icon.png"
        sourceSize.width: mark.imageSize
        sourceSize.height: mark.imageSize
        smooth: true
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        text: AppTexts.applicationTitle
        font.pixelSize: ThemeSizes.typeDisplay
        font.weight: Font.DemiBold
        color: ThemePalette.onSurface
    }
}
