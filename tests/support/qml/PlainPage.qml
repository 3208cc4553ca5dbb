// A page of the application that the required screen must not leave above it.
import QtQuick
import Tavin.Settings

Rectangle {
    property QtObject route: null
    objectName: "plainPage"
    color: ThemePalette.surface
}
