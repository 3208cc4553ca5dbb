// The sign-in screen: language choice, header, and one card with the flow
// toggle, the sign-in-with buttons, the method chips, the method's fields and
// the submit button. Everything it shows and does is the sign-in form state's.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Accounts

Item {
    id: screen
    objectName: "signInScreen"

    required property SignInFormState form
    readonly property bool registering: form.flow === SignInFormState.Registration
    readonly property int method: form.selectedMethod

    function methodLabel(m) {
        switch (m) {
        case SignInFormState.EmailOtp: return SignInTexts.chipEmail
        case SignInFormState.LoginPassword: return SignInTexts.chipPassword
        default: return SignInTexts.chipKey
        }
    }

    SignInBackground {
        anchors.fill: parent
    }

    HomeParticleField {
        anchors.fill: parent
        count: 12
        visible: !screen.form.testBinding
        running: visible
    }

    Flickable {
        id: scroller
        objectName: "signInScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: Math.min(440, scroller.width - 40)
            x: (scroller.width - width) / 2
            y: 16
            spacing: ThemeSizes.spaceXl

            SignInLanguageSelector {
                Layout.alignment: Qt.AlignRight
                onChosen: function (code) { screen.form.chooseLanguage(code) }
            }

            SignInHeader {
                Layout.fillWidth: true
                testBinding: screen.form.testBinding
            }

            // The card.
            Rectangle {
                id: card
                objectName: "signInCard"
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 36
                radius: ThemeSizes.radius5xl
                color: Qt.rgba(0.17, 0.13, 0.13, 0.94)
                border.color: ThemeSizes.veilXs

                // First appearance: fades in while rising into place.
                opacity: 0
                transform: Translate { id: cardRise; y: 18 }
                ParallelAnimation {
                    id: cardIntro
                    NumberAnimation { target: card; property: "opacity"; to: 1; duration: 420; easing.type: Easing.OutCubic }
                    NumberAnimation { target: cardRise; property: "y"; to: 0; duration: 420; easing.type: Easing.OutCubic }
                }
                Component.onCompleted: cardIntro.start()

                ColumnLayout {
                    id: cardColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: ThemeSizes.space3xl
                    spacing: ThemeSizes.spaceXl

                    // Sign in / create account.
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: ThemeSizes.spaceS

                        AuthMethodChip {
                            objectName: "flowSignInChip"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: SignInTexts.signIn
                            selected: !screen.registering
                            onClicked: screen.form.selectFlow(SignInFormState.Login)
                        }
                        AuthMethodChip {
                            objectName: "flowCreateAccountChip"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: SignInTexts.createAccount
                            selected: screen.registering
                            onClicked: screen.form.selectFlow(SignInFormState.Registration)
                        }
                    }

                    // Sign in with Telegram, Apple, Google.
                    SignInProviders {
                        Layout.fillWidth: true
                        form: screen.form
                        registering: screen.registering
                    }

                    // Method chips, or the note when the policy allows none.
                    RowLayout {
                        objectName: "methodChips"
                        Layout.fillWidth: true
                        spacing: ThemeSizes.spaceS
                        visible: screen.form.allowedMethods.length > 0

                        Repeater {
                            model: screen.form.allowedMethods

                            AuthMethodChip {
                                required property var modelData
                                objectName: "methodChip_" + modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                compact: true
                                label: screen.methodLabel(modelData)
                                selected: modelData === screen.method
                                onClicked: screen.form.selectMethod(modelData)
                            }
                        }
                    }

                    SignInInfoNote {
                        id: noMethodNote
                        objectName: "noMethodNote"
                        Layout.fillWidth: true
                        visible: screen.form.allowedMethods.length === 0
                        text: SignInTexts.versionNotSupported

                        Announcer {
                            text: noMethodNote.text
                        }
                    }

                    // The method card and the fields, switched together.
                    ColumnLayout {
                        id: methodSection
                        Layout.fillWidth: true
                        spacing: ThemeSizes.spaceL
                        visible: screen.form.allowedMethods.length > 0
                        transform: Translate { id: fieldsShift }

                        Connections {
                            target: screen.form
                            function onFieldsKeyChanged() { fieldsSwitch.restart() }
                        }
                        ParallelAnimation {
                            id: fieldsSwitch
                            NumberAnimation { target: methodSection; property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
                            NumberAnimation { target: fieldsShift; property: "x"; from: methodSection.width * 0.035; to: 0; duration: 220; easing.type: Easing.OutCubic }
                        }

                        SignInMethodCard {
                            Layout.fillWidth: true
                            method: screen.method
                            registering: screen.registering
                        }

                        // The chosen method's fields, made when it is chosen (the
                        // values live in the form state).
                        ScopedLoader {
                            Layout.fillWidth: true
                            scope: screen
                            source: {
                                switch (screen.method) {
                                case SignInFormState.EmailOtp: return "SignInEmailFields.qml"
                                case SignInFormState.LoginPassword: return "SignInPasswordFields.qml"
                                case SignInFormState.SeedPhrase: return "SignInRecoveryFields.qml"
                                default: return ""
                                }
                            }
                        }
                    }

                    ActionButton {
                        id: submitButton
                        objectName: "auth_submit_button"
                        Layout.fillWidth: true
                        Layout.topMargin: ThemeSizes.space2xs
                        implicitHeight: 52
                        visible: screen.form.allowedMethods.length > 0
                        text: screen.registering ? SignInTexts.createAccount : SignInTexts.signIn
                        enabled: !screen.form.busy
                        fontSize: ThemeSizes.typeTitleS
                        onClicked: screen.form.submitForm()
                    }
                }
            }
        }
    }
}
