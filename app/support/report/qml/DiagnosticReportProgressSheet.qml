// The overlay of a diagnostics run: a nearly opaque backdrop that takes every
// input, and a centred card with the mascot, the stage, a progress bar
// (indeterminate at 0) and Cancel. Route "support.diagnosticReport" over the
// screen the run started from, bound to the run's state (`run`): the host
// keeps the keys in it, and Escape dismisses it, which cancels the run. For a
// screen reader it is a dialog named by its title, whose progress bar is
// named by the stage; each stage is announced.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support

Rectangle {
    id: sheet

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: SupportTexts.preparingReport
    objectName: "diagnosticReportProgressSheet"

    property QtObject route: null
    property DiagnosticsSendState run: null
    property real progress: run ? run.progress : 0
    property string stageText: run ? run.stageText : ""
    signal cancelRequested()

    onCancelRequested: {
        if (sheet.run)
            sheet.run.cancel()
    }

    readonly property bool indeterminate: progress <= 0
    readonly property int percent: Math.round(Math.max(0, progress) * 100)

    color: Qt.rgba(ThemePalette.background.r, ThemePalette.background.g, ThemePalette.background.b, 0.98)

    // The screen beneath stays untouched while the overlay is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "diagnosticReportCard"
        anchors.centerIn: parent
        width: Math.min(340, sheet.width - 32)
        height: column.implicitHeight + 48
        radius: ThemeSizes.radius4xl
        color: ThemePalette.surfaceContainerHigh
        border.color: ThemePalette.outline
        border.width: 1

        // Each new stage is spoken once.
        Announcer {
            objectName: "diagnosticReportStageAnnouncer"
            text: stage.text
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: ThemeSizes.space5xl
            spacing: ThemeSizes.spaceL

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 104
                Layout.preferredHeight: 104
                radius: 52
                color: ThemePalette.primaryContainer

                BirdMascot {
                    anchors.centerIn: parent
                    width: 82
                    height: 82
                    size: 82
                    visualState: "connecting"
                    running: sheet.visible
                }
            }

            Label {
                objectName: "diagnosticReportTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: SupportTexts.preparingReport
                color: ThemePalette.onSurface
                font.pixelSize: ThemeSizes.typeHeadlineS
                font.weight: Font.DemiBold
            }

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: SupportTexts.preparingReportBody
                color: ThemePalette.onSurfaceVariant
                font.pixelSize: ThemeSizes.typeBody
            }

            PlainLabel {
                id: stage
                objectName: "diagnosticReportStage"
                // Spoken by the card's Announcer: as a label a screen reader
                // would also read it out with the overlay as it opens.
                readonly property int accessibleRole: Accessible.StatusBar
                Accessible.role: Accessible.StatusBar
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: sheet.stageText.length > 0 ? sheet.stageText : SupportTexts.stageChecking
                color: ThemePalette.primary
                font.pixelSize: ThemeSizes.typeBody
                font.weight: Font.Medium
            }

            // Two painted layers; the sweep only moves the fill, in step with the mascot's frames.
            DiagnosticProgressBar {
                objectName: "diagnosticReportBar"
                Layout.fillWidth: true
                Layout.topMargin: ThemeSizes.space2xs
                implicitHeight: 6
                // A progress bar named by its stage, its value the percent done.
                Accessible.role: Accessible.ProgressBar
                Accessible.name: stage.text
                progress: sheet.progress
                running: sheet.visible
                // The bar fills from the reading start: the right in Arabic.
                mirrored: sheet.LayoutMirroring.enabled
                trackColor: ThemePalette.surfaceVariant
                fillColor: ThemePalette.primary
            }

            PlainLabel {
                objectName: "diagnosticReportPercent"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: sheet.percent + "%"
                color: ThemePalette.onSurfaceVariant
                font.pixelSize: ThemeSizes.typeBodyS
            }

            ActionButton {
                objectName: "diagnosticReportCancelButton"
                Layout.fillWidth: true
                Layout.topMargin: ThemeSizes.space2xs
                kind: "tonal"
                text: SupportTexts.cancel
                onClicked: sheet.cancelRequested()
            }
        }
    }
}
