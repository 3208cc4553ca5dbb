// The painted items on the hero card's red, as the screens place them.
import QtQuick
import Tavin.Settings
import Tavin.Ui

ThemeRoot {
    id: root
    width: 420
    height: 260
    color: ThemePalette.seedDark

    property bool connected: false
    property bool animate: true
    property alias field: field
    property alias boundMascot: bound
    property alias stillMascot: still
    property alias gigabytes: gigabytesText

    HomeParticleField {
        id: field
        anchors.fill: parent
        count: 12
        running: root.animate
    }

    BirdMascot {
        id: still
        x: 20
        y: 20
        size: 80
        visualState: "connecting"
        running: false
        phase: 0.25
    }

    BirdMascot {
        id: bound
        x: 140
        y: 20
        size: 80
        visualState: root.connected ? "connected" : "idle"
        running: root.animate
    }

    BirdMascot {
        x: 260
        y: 44
        size: 32
        visualState: "mini"
        running: root.animate
    }

    Row {
        x: 20
        y: 160
        spacing: 12
        Repeater {
            model: ["de", "RU", " uk ", "FR", "ir", "CN", "UN", ""]
            CountryFlag {
                code: modelData
                width: 28
                height: 20
            }
        }
    }

    CountryFlag {
        x: 20
        y: 200
        code: "GB"
        width: 34
        height: 24
    }

    HeroBackground {
        x: 300
        y: 150
        width: 100
        height: 80
        radius: 16
        connected: root.connected
    }

    Text {
        id: gigabytesText
        x: 80
        y: 200
        color: "white"
        text: UiFormats.formatGigabytes(13421772800) + " GB"
    }
}
