import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The window's content while no workspace is open: the artwork on the left, and on the right every way in
// (the browser with Google or the organization's single sign-on, a passkey, e-mail and password with an
// authenticator code) and the local rehearsal. The screen keeps only what was typed and which panels are
// open; everything else is the store's.
Item {
    id: signIn

    property string email: ""
    property string password: ""
    property string code: ""
    property bool useEmail: false
    property bool passkeyHelp: false

    readonly property bool challenge: DudidirStore.challenge !== null
    readonly property bool busy: DudidirStore.busy
    // The code step takes the keyboard in its field as soon as the field takes typing: when the step comes,
    // and again after a code that was refused.
    readonly property bool awaitsCode: challenge && !busy

    onAwaitsCodeChanged: if (awaitsCode) codeField.forceActiveFocus()

    function browser(method) {
        password = ""
        code = ""
        DudidirStore.startSignInWithBrowser(method)
    }

    function submit() {
        if (!SignInViewLogic.submitEnabled(busy, challenge, email, password, code))
            return
        DudidirStore.startSignIn(email, password, code)
        password = ""
        code = ""
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SignInArtwork {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        Rectangle {
            Layout.preferredWidth: 480
            Layout.fillHeight: true
            color: Brand.canvas

            Flickable {
                id: scroll

                anchors.fill: parent
                contentWidth: width
                contentHeight: page.height
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                Item {
                    id: page

                    width: scroll.width
                    height: Math.max(form.implicitHeight + 84, scroll.height)

                    ColumnLayout {
                        id: form

                        width: Math.min(370, parent.width - 84)
                        anchors.centerIn: parent
                        spacing: 20

                        // Header
                        RowLayout {
                            spacing: 12
                            DudidirMark { size: 48 }
                            ColumnLayout {
                                spacing: 2
                                Label {
                                    text: "ORV Voridez"
                                    font.pixelSize: TextStyle.headline
                                    font.weight: Font.DemiBold
                                }
                                Label {
                                    text: "YOUR DUDIDIR WORKSPACE"
                                    font.pixelSize: 9
                                    font.weight: Font.Medium
                                    font.letterSpacing: 1.5
                                    color: TextStyle.secondary
                                }
                            }
                        }

                        // Title
                        ColumnLayout {
                            spacing: 6
                            Layout.fillWidth: true
                            Label {
                                objectName: "title"
                                text: SignInViewLogic.title(signIn.challenge)
                                font.pixelSize: 34
                                font.weight: Font.DemiBold
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                            }
                            Label {
                                text: SignInViewLogic.subtitle(signIn.challenge)
                                font.pixelSize: TextStyle.callout
                                color: TextStyle.secondary
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                            }
                        }

                        // The method step
                        ColumnLayout {
                            visible: !signIn.challenge
                            spacing: 10
                            Layout.fillWidth: true

                            Button {
                                objectName: "appleButton"
                                visible: SignInViewLogic.appleConfigured
                                enabled: !signIn.busy
                                text: "Sign in with Apple"
                                Layout.fillWidth: true
                                size: "large"
                                onClicked: DudidirStore.startSignInWithApple()
                            }

                            MethodButton {
                                objectName: "googleButton"
                                text: "Continue with Google"
                                image: BrandImages.google
                                enabled: !signIn.busy
                                onClicked: signIn.browser("google")
                            }

                            RowLayout {
                                spacing: 10
                                Layout.fillWidth: true
                                MethodButton {
                                    objectName: "passkeyButton"
                                    text: "Passkey"
                                    symbol: "person.badge.key"
                                    enabled: !signIn.busy
                                    Layout.preferredWidth: 1
                                    onClicked: {
                                        if (SignInViewLogic.passkeyOpensHelp())
                                            signIn.passkeyHelp = !signIn.passkeyHelp
                                        else
                                            DudidirStore.startSignInWithPasskey()
                                    }
                                }
                                MethodButton {
                                    objectName: "emailButton"
                                    text: "Email"
                                    symbol: "envelope"
                                    selected: signIn.useEmail
                                    enabled: !signIn.busy
                                    Layout.preferredWidth: 1
                                    onClicked: {
                                        signIn.useEmail = !signIn.useEmail
                                        if (signIn.useEmail)
                                            emailField.forceActiveFocus()
                                    }
                                }
                            }

                            ColumnLayout {
                                objectName: "passkeyHelp"
                                visible: signIn.passkeyHelp
                                spacing: 6
                                Layout.fillWidth: true
                                Label {
                                    text: "The system passkey prompt needs an updated build with passkey support."
                                    font.pixelSize: TextStyle.caption
                                    color: TextStyle.secondary
                                    wrapMode: Text.WordWrap
                                    Layout.fillWidth: true
                                }
                                TextLink {
                                    objectName: "useBrowserPasskey"
                                    text: "Use passkey in browser"
                                    enabled: !signIn.busy
                                    onClicked: signIn.browser("passkey")
                                }
                            }

                            RowLayout {
                                objectName: "passkeyWaiting"
                                visible: DudidirStore.passkeyWaiting
                                spacing: 8
                                Layout.fillWidth: true
                                BusyIndicator {
                                    running: visible
                                    Layout.preferredWidth: 16
                                    Layout.preferredHeight: 16
                                }
                                Label {
                                    text: "Complete the system passkey prompt"
                                    font.pixelSize: TextStyle.caption
                                }
                                Item { Layout.fillWidth: true }
                                TextLink {
                                    objectName: "passkeyCancel"
                                    text: "Cancel"
                                    pixelSize: TextStyle.caption
                                    onClicked: DudidirStore.cancelPasskeyPrompt()
                                }
                            }

                            Rectangle {
                                objectName: "browserWaiting"
                                visible: DudidirStore.browserMethod !== null
                                radius: 10
                                color: Brand.accentWash
                                Layout.fillWidth: true
                                implicitHeight: browserRow.implicitHeight + 28

                                RowLayout {
                                    id: browserRow

                                    anchors.fill: parent
                                    anchors.margins: 14
                                    spacing: 10
                                    BusyIndicator {
                                        running: parent.visible
                                        Layout.preferredWidth: 16
                                        Layout.preferredHeight: 16
                                    }
                                    ColumnLayout {
                                        spacing: 2
                                        Layout.fillWidth: true
                                        Label {
                                            text: "Complete sign-in in your browser"
                                            font.pixelSize: TextStyle.callout
                                            font.weight: Font.Medium
                                        }
                                        TextLink {
                                            objectName: "browserCancel"
                                            text: "Cancel sign-in"
                                            pixelSize: TextStyle.callout
                                            onClicked: DudidirStore.cancelBrowserSignIn()
                                        }
                                    }
                                }
                            }

                            ColumnLayout {
                                objectName: "emailForm"
                                visible: signIn.useEmail
                                spacing: 10
                                Layout.fillWidth: true

                                TextField {
                                    id: emailField

                                    objectName: "emailField"
                                    placeholderText: "Email address"
                                    Accessible.name: "Email address"
                                    text: signIn.email
                                    onTextEdited: signIn.email = text
                                    enabled: !signIn.busy
                                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                    font.pixelSize: TextStyle.title3
                                    implicitHeight: Brand.largeControlHeight
                                    Layout.fillWidth: true
                                }
                                TextField {
                                    objectName: "passwordField"
                                    placeholderText: "Password"
                                    Accessible.name: "Password"
                                    // A password field's name is withheld from screen readers; its
                                    // description is read.
                                    Accessible.description: "Password"
                                    echoMode: TextInput.Password
                                    text: signIn.password
                                    onTextEdited: signIn.password = text
                                    enabled: !signIn.busy
                                    font.pixelSize: TextStyle.title3
                                    implicitHeight: Brand.largeControlHeight
                                    Layout.fillWidth: true
                                }
                                TextLink {
                                    objectName: "forgotPassword"
                                    text: "Forgot password?"
                                    pixelSize: TextStyle.callout
                                    enabled: !signIn.busy
                                    Layout.alignment: Qt.AlignRight
                                    onClicked: {
                                        const address = SignInViewLogic.forgotPasswordAddress()
                                        if (address !== "")
                                            Qt.openUrlExternally(address)
                                    }
                                }
                                SubmitButton {
                                    objectName: "submitEmail"
                                    title: SignInViewLogic.submitTitle(false)
                                    busy: signIn.busy
                                    enabled: SignInViewLogic.submitEnabled(signIn.busy, false, signIn.email,
                                                                           signIn.password, signIn.code)
                                    onClicked: signIn.submit()
                                }
                            }
                        }

                        // The code step
                        ColumnLayout {
                            visible: signIn.challenge
                            spacing: 10
                            Layout.fillWidth: true

                            TextField {
                                id: codeField

                                objectName: "codeField"
                                placeholderText: "Authenticator code"
                                Accessible.name: "Authenticator code"
                                text: signIn.code
                                onTextEdited: signIn.code = text
                                enabled: !signIn.busy
                                inputMethodHints: Qt.ImhDigitsOnly
                                font.pixelSize: TextStyle.title3
                                implicitHeight: Brand.largeControlHeight
                                Layout.fillWidth: true
                            }
                            SubmitButton {
                                objectName: "submitCode"
                                title: SignInViewLogic.submitTitle(true)
                                busy: signIn.busy
                                enabled: SignInViewLogic.submitEnabled(signIn.busy, true, signIn.email,
                                                                       signIn.password, signIn.code)
                                onClicked: signIn.submit()
                            }
                            Button {
                                objectName: "restartSignIn"
                                text: "Use another sign-in method"
                                enabled: !signIn.busy
                                Layout.fillWidth: true
                                onClicked: {
                                    DudidirStore.restartSignIn()
                                    signIn.code = ""
                                    signIn.password = ""
                                }
                            }
                        }

                        // Progress
                        RowLayout {
                            objectName: "progressLine"
                            visible: SignInViewLogic.showsProgress(signIn.busy, DudidirStore.signInStatus !== null)
                            spacing: 8
                            Layout.fillWidth: true
                            BusyIndicator {
                                running: parent.visible
                                Layout.preferredWidth: 16
                                Layout.preferredHeight: 16
                            }
                            Label {
                                text: DudidirStore.signInStatus ?? ""
                                font.pixelSize: TextStyle.callout
                                wrapMode: Text.WordWrap
                                Layout.fillWidth: true
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }

                        // More ways to connect
                        ColumnLayout {
                            visible: !signIn.challenge
                            spacing: 10
                            Layout.fillWidth: true

                            RowLayout {
                                spacing: 10
                                opacity: 0.55
                                Layout.fillWidth: true
                                Rectangle {
                                    Layout.fillWidth: true
                                    implicitHeight: 1
                                    color: TextStyle.text
                                }
                                Label {
                                    text: "MORE WAYS TO CONNECT"
                                    font.pixelSize: 9
                                    font.weight: Font.Medium
                                    font.letterSpacing: 1
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    implicitHeight: 1
                                    color: TextStyle.text
                                }
                            }
                            MethodButton {
                                objectName: "ssoButton"
                                text: "Organization SSO"
                                symbol: "building.2"
                                enabled: !signIn.busy
                                onClicked: signIn.browser("sso")
                            }
                            TextLink {
                                objectName: "passkeyInBrowser"
                                visible: SignInViewLogic.passkeyConfigured
                                text: "Passkey in browser"
                                pixelSize: TextStyle.caption
                                enabled: !signIn.busy
                                Layout.alignment: Qt.AlignHCenter
                                onClicked: signIn.browser("passkey")
                            }
                        }

                        // The local rehearsal
                        Rectangle {
                            radius: 10
                            color: Qt.rgba(TextStyle.text.r, TextStyle.text.g, TextStyle.text.b, 0.04)
                            border.width: 1
                            border.color: Qt.rgba(TextStyle.text.r, TextStyle.text.g, TextStyle.text.b, 0.08)
                            Layout.fillWidth: true
                            implicitHeight: rehearsal.implicitHeight + 32

                            ColumnLayout {
                                id: rehearsal

                                anchors.fill: parent
                                anchors.margins: 16
                                spacing: 6
                                RowLayout {
                                    spacing: 6
                                    SymbolIcon {
                                        symbol: "internaldrive"
                                        size: 14
                                        color: TextStyle.text
                                    }
                                    Label {
                                        text: "Prepare online. Cast anywhere."
                                        font.pixelSize: TextStyle.callout
                                        font.weight: Font.Medium
                                    }
                                }
                                Label {
                                    text: "Save your sessions while connected, then record and review your prepared day offline."
                                    font.pixelSize: TextStyle.caption
                                    color: TextStyle.secondary
                                    wrapMode: Text.WordWrap
                                    Layout.fillWidth: true
                                }
                                TextLink {
                                    objectName: "rehearsalLink"
                                    text: "Explore a local rehearsal  →"
                                    pixelSize: TextStyle.callout
                                    enabled: SignInViewLogic.rehearsalEnabled(signIn.busy, DudidirStore.isRecording)
                                    onClicked: DudidirStore.openRehearsal()
                                }
                                Label {
                                    text: "Fictional data · stays on this computer"
                                    font.pixelSize: TextStyle.caption2
                                    color: TextStyle.secondary
                                }
                            }
                        }

                        // Footer
                        Label {
                            text: "ORV"
                            font.pixelSize: 9
                            font.weight: Font.Medium
                            font.letterSpacing: 1.5
                            color: TextStyle.tertiary
                        }
                    }
                }
            }
        }
    }

    // Return signs in while the primary button of the form or the code step may.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: (signIn.useEmail || signIn.challenge) && DudidirStore.error === null && !DudidirStore.showUpdates
                 && SignInViewLogic.submitEnabled(signIn.busy, signIn.challenge, signIn.email, signIn.password,
                                                  signIn.code)
        onActivated: signIn.submit()
    }
}
