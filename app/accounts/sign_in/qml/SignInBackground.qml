// Behind the sign-in screen: a dark red diagonal gradient with two tilted soft glows.
pragma ComponentBehavior: Bound
import QtQuick
import Tavin.Settings
import QtQuick.Shapes

Item {
    id: background
    clip: true

    // A square larger than the window, turned so its vertical gradient runs corner to corner.
    Rectangle {
        anchors.centerIn: parent
        width: Math.hypot(background.width, background.height)
        height: width
        rotation: -35
        gradient: Gradient {
            GradientStop { position: 0.0; color: ThemePalette.signInGradientTop }
            GradientStop { position: 0.5; color: ThemePalette.signInGradientMiddle }
            GradientStop { position: 1.0; color: ThemePalette.signInGradientBottom }
        }
    }

    // A soft elliptic glow: a radial gradient fading to nothing at its rim.
    component Glow: Shape {
        id: glow
        property color tint
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: glow.width / 2; centerY: glow.height / 2; centerRadius: glow.width / 2
                focalX: centerX; focalY: centerY
                GradientStop { position: 0.0; color: glow.tint }
                GradientStop { position: 1.0; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: glow.width; y: 0 }
            PathLine { x: glow.width; y: glow.height }
            PathLine { x: 0; y: glow.height }
            PathLine { x: 0; y: 0 }
        }
    }

    // Both glows keep clear of the window's corners.
    Glow {
        id: upperGlow
        x: background.width * 0.2
        y: background.height * 0.22 - height / 2
        width: background.width * 0.9
        height: width
        transform: [
            Scale { origin.x: upperGlow.width / 2; origin.y: upperGlow.height / 2; yScale: 0.45 },
            Rotation { origin.x: upperGlow.width / 2; origin.y: upperGlow.height / 2; angle: -20 }
        ]
        tint: Qt.rgba(0.86, 0.15, 0.15, 0.30)
    }

    Glow {
        id: lowerGlow
        x: background.width * 0.0
        y: background.height * 0.74 - height / 2
        width: background.width * 0.85
        height: width
        transform: [
            Scale { origin.x: lowerGlow.width / 2; origin.y: lowerGlow.height / 2; yScale: 0.45 },
            Rotation { origin.x: lowerGlow.width / 2; origin.y: lowerGlow.height / 2; angle: -22 }
        ]
        tint: Qt.rgba(0.95, 0.35, 0.25, 0.16)
    }
}
