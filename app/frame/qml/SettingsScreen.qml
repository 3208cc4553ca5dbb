// Route "settings": language, start at login, the stored switches
// (auto-recovery, leak protection), the devices panel, support contacts and
// the report actions.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Support
import Tavin.Billing
import Tavin.Frame

Rectangle {
    id: screen

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: SettingsTexts.title
    objectName: "settingsScreen"

    property QtObject route: null
    readonly property alias state: settings
    readonly property alias supportState: support
    readonly property alias reportsState: reports

    color: ThemePalette.background

    SettingsScreenState {
        id: settings
        Component.onCompleted: start()
    }

    // The support area's own states: the contacts in the screen's language, and the report actions.
    SupportSectionState {
        id: support
        languageCode: settings.supportLanguageCode
    }

    SupportReportsState {
        id: reports
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: ThemeSizes.spaceS
            Layout.rightMargin: ThemeSizes.space2xl
            Layout.topMargin: ThemeSizes.spaceS
            Layout.bottomMargin: ThemeSizes.space2xs
            spacing: ThemeSizes.space2xs

            SettingsBackButton {
                callback: function () { if (screen.route) screen.route.close(undefined) }
            }

            Label {
                objectName: "settingsTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: SettingsTexts.title
                font.pixelSize: ThemeSizes.typeHeadline
                font.weight: Font.DemiBold
                color: ThemePalette.onSurface
                elide: Text.ElideRight
            }
        }

        Flickable {
            id: scroller
            objectName: "settingsScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: Math.max(16, (scroller.width - width) / 2)
                y: 8
                width: Math.min(900, scroller.width - 32)
                spacing: ThemeSizes.space2xl

                SettingsSectionCard {
                    objectName: "appSection"
                    Layout.fillWidth: true
                    title: SettingsTexts.appTitle
                    subtitle: SettingsTexts.appSubtitle
                    iconName: "tune"

                    SettingsRow {
                        objectName: "languageRow"
                        iconName: "language"
                        title: SettingsTexts.language
                        subtitle: settings.languageSubtitle

                        LanguageDropdown {
                            currentCode: settings.languageCode
                            options: settings.languageOptions
                            tooltip: SettingsTexts.language
                            onChosen: function (code) { settings.changeLanguage(code) }
                        }
                    }

                    SettingsRow {
                        objectName: "autostartRow"
                        iconName: "login"
                        title: SettingsTexts.autostart
                        subtitle: settings.autostartSubtitle

                        Item {
                            implicitWidth: autostartSwitch.implicitWidth
                            implicitHeight: autostartSwitch.implicitHeight

                            ToggleSwitch {
                                id: autostartSwitch
                                objectName: "autostartSwitch"
                                text: SettingsTexts.autostart
                                visible: !settings.autostartBusy
                                checked: settings.autostartEnabled
                                onToggled: settings.toggleAutostart(checked)
                            }

                            Spinner {
                                objectName: "autostartProgress"
                                anchors.centerIn: parent
                                visible: settings.autostartBusy
                                running: visible
                                size: 26
                            }

                            // The row's notice that start at login needs a repair, spoken as it appears.
                            Announcer {
                                text: settings.autostartNeedsRepair ? settings.autostartSubtitle : ""
                            }
                        }
                    }

                    // One row per stored switch (settings_switches), the last without a divider.
                    Repeater {
                        model: settings.switches

                        SettingsRow {
                            id: switchRow
                            required property SettingsSwitchState modelData
                            required property int index
                            // The row's state goes before the row when the screen closes.
                            readonly property bool live: modelData !== null
                            objectName: live ? modelData.name + "Row" : ""
                            iconName: live ? modelData.iconName : ""
                            title: live ? modelData.title : ""
                            subtitle: live ? modelData.subtitle : ""
                            showDivider: index < settings.switches.length - 1

                            ToggleSwitch {
                                objectName: switchRow.live ? switchRow.modelData.name : ""
                                text: switchRow.title
                                checked: switchRow.live && switchRow.modelData.checked
                                onToggled: if (switchRow.live) switchRow.modelData.toggle(checked)
                            }
                        }
                    }
                }

                DevicesPanel {
                    objectName: "devicesPanel"
                    Layout.fillWidth: true
                    onOpenTopUp: settings.openBalanceTopUp()
                    onLinkTelegram: settings.openAccountSecurity()
                }

                SettingsSectionCard {
                    objectName: "supportContactsSection"
                    Layout.fillWidth: true
                    title: support.title
                    subtitle: SettingsTexts.supportContactsSubtitle
                    iconName: "support"

                    SupportContactsPanel {
                        Layout.fillWidth: true
                        loading: support.loading && support.info === undefined
                        info: support.info === undefined ? null : support.info
                        linkBusy: support.linkBusy
                        onOpenSupportTelegram: support.openSupportTelegram()
                        onOpenSupportChat: support.openSupportChat()
                        onOpenContact: function (contact) { support.openContact(contact) }
                        onCopyContact: function (text) { support.copyContact(text) }
                    }
                }

                SettingsSectionCard {
                    objectName: "reportSection"
                    Layout.fillWidth: true
                    title: SettingsTexts.reportTitle
                    subtitle: SettingsTexts.reportSubtitle
                    iconName: "send"

                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        Layout.bottomMargin: ThemeSizes.spaceS
                        text: SettingsTexts.reportIntro
                        font.pixelSize: ThemeSizes.typeBody
                        color: ThemePalette.onSurface
                        wrapMode: Text.Wrap
                        lineHeight: 1.15
                    }

                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        Layout.bottomMargin: ThemeSizes.spaceL
                        text: SettingsTexts.bugReportLine
                        font.pixelSize: ThemeSizes.typeBody
                        color: ThemePalette.onSurfaceVariant
                        wrapMode: Text.Wrap
                        lineHeight: 1.15
                    }

                    ActionButton {
                        objectName: "reportBugButton"
                        Layout.fillWidth: true
                        text: SettingsTexts.reportBug
                        kind: "outlined"
                        topInset: 6
                        bottomInset: 6
                        glyph: "bug"
                        busy: reports.bugReportSending
                        enabled: reports.available && !reports.bugReportSending
                        onClicked: reports.openBugReport()
                    }

                    ActionButton {
                        objectName: "sendReportButton"
                        Layout.fillWidth: true
                        Layout.topMargin: ThemeSizes.spaceS
                        text: SettingsTexts.sendReport
                        topInset: 6
                        bottomInset: 6
                        fontWeight: Font.Medium
                        glyph: "send"
                        enabled: reports.available && !reports.reportSending
                        onClicked: reports.sendDiagnosticsReport()
                    }
                }
            }
        }
    }
}
