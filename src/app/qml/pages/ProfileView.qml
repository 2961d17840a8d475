import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The staff member's own profile: a summary with the way to sign out of this machine, and the form of
// personal details and the emergency contact. The form edits a copy; "Save profile" hands it to the store,
// which checks it, keeps it here as a draft and sends only what changed.
RowLayout {
    id: page

    // What the form shows; loaded afresh each time the page is shown.
    property var draft: ProfileViewLogic.openingDraft(null, null)

    function edit(key, value) {
        const changed = Object.assign({}, draft)
        changed[key] = value
        draft = changed
    }

    spacing: 24

    Component.onCompleted: draft = ProfileViewLogic.openingDraft(DudidirStore.profileDraft, DudidirStore.profile)

    component Field: ColumnLayout {
        id: field

        required property var modelData

        spacing: 6
        Layout.fillWidth: true
        Layout.preferredWidth: 1

        Label {
            text: field.modelData.label
            font.pixelSize: TextStyle.callout
            font.weight: Font.Medium
        }
        TextField {
            objectName: "field-" + field.modelData.key
            text: page.draft[field.modelData.key] ?? ""
            Accessible.name: field.modelData.label
            implicitHeight: Brand.largeControlHeight
            Layout.fillWidth: true
            onTextEdited: page.edit(field.modelData.key, text)
        }
    }

    Card {
        objectName: "summary"
        padding: 22
        Layout.preferredWidth: 285
        Layout.maximumWidth: 285
        Layout.alignment: Qt.AlignTop

        ColumnLayout {
            spacing: 20

            Portrait {
                objectName: "profilePortrait"
                photoData: DudidirStore.profile?.photoData ?? null
                initials: ProfileViewLogic.initials(page.draft)
                name: ProfileViewLogic.name(page.draft)
                size: 94
            }
            Label {
                objectName: "profileName"
                text: ProfileViewLogic.name(page.draft)
                font.pixelSize: TextStyle.title2
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            TextEdit {
                objectName: "profileEmail"
                text: page.draft.email ?? ""
                // Selectable text is not in the accessible tree by itself: a screen reader reads it here.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                readOnly: true
                selectByMouse: true
                color: TextStyle.secondary
                font.pixelSize: TextStyle.body
                wrapMode: Text.WrapAnywhere
                Layout.fillWidth: true
            }
            Badge {
                objectName: "environment"
                text: ProfileViewLogic.badge(DudidirStore.rehearsal)
                color: Brand.greenTint
            }
            Divider {}
            RowLayout {
                spacing: 6

                SymbolIcon {
                    symbol: "person.text.rectangle"
                    size: 15
                    color: TextStyle.text
                }
                Label {
                    text: "Your profile"
                }
            }
            Label {
                text: "Changes to your name may require review. ORV’s response is shown before the saved profile is updated."
                font.pixelSize: TextStyle.caption
                color: TextStyle.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Button {
                objectName: "signOut"
                text: "Sign out of this device"
                enabled: ProfileViewLogic.signOutEnabled(DudidirStore.isRecording, DudidirStore.busy,
                                                         DudidirStore.syncing)
                destructive: true
                onClicked: DudidirStore.signOut()
            }
        }
    }

    Card {
        objectName: "form"
        padding: 22
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop

        ColumnLayout {
            spacing: 20

            Label {
                text: "Personal details"
                font.pixelSize: TextStyle.title3
                font.weight: Font.DemiBold
            }
            GridLayout {
                columns: 2
                columnSpacing: 20
                rowSpacing: 20
                Layout.fillWidth: true

                Repeater {
                    model: ProfileViewLogic.formFields("personal")
                    delegate: Field {}
                }
            }
            Divider {
                Layout.topMargin: 6
                Layout.bottomMargin: 6
            }
            Label {
                text: "Emergency contact"
                font.pixelSize: TextStyle.title3
                font.weight: Font.DemiBold
            }
            GridLayout {
                columns: 2
                columnSpacing: 20
                rowSpacing: 20
                Layout.fillWidth: true

                Repeater {
                    model: ProfileViewLogic.formFields("emergency")
                    delegate: Field {}
                }
            }
            Divider {}
            RowLayout {
                spacing: 10
                Layout.fillWidth: true

                Label {
                    objectName: "profileStatus"
                    text: ProfileViewLogic.status(DudidirStore.profileDraft !== null)
                    font.pixelSize: TextStyle.caption
                    color: TextStyle.secondary
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "resetForm"
                    text: "Reset form"
                    onClicked: page.draft = ProfileViewLogic.resetDraft(DudidirStore.profile)
                }
                Button {
                    objectName: "saveProfile"
                    role: "primary"
                    text: "Save profile"
                    enabled: !DudidirStore.busy
                    onClicked: DudidirStore.startSaveProfile(page.draft)
                }
            }
        }
    }
}
