import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The recording page, over the whole window: the live picture of the selected person with one button that
// enables the camera, starts a take and stops it (Space does the same), the slates switch, the last saved
// take, the person's sides for the reader and the way back to the session. The camera is the store's; the
// page keeps only whether the sides are shown.
Rectangle {
    id: record

    // The store's camera; null where there is none.
    property Camera camera: DudidirStore.camera
    property bool showSides: false

    readonly property bool cameraReady: camera !== null && camera.ready
    readonly property bool cameraEnabling: camera !== null && camera.enabling
    readonly property bool cameraRecording: camera !== null && camera.recording
    readonly property bool cameraStopping: camera !== null && camera.stopping
    readonly property var startedAt: camera !== null ? camera.startedAt : undefined
    readonly property var page: RecordViewLogic.page(cameraReady, cameraEnabling, cameraRecording, cameraStopping,
                                                     DudidirStore.isRecording, DudidirStore.busy,
                                                     DudidirStore.rehearsal, DudidirStore.production,
                                                     DudidirStore.person, DudidirStore.takeRecords)
    readonly property bool hasPerson: DudidirStore.person !== null
    // Moves on every second while a take runs, so that the elapsed time is drawn again.
    property int tick: 0

    color: Brand.canvas

    // Leaving the page in any way lets the camera go; a take in progress goes on regardless.
    Component.onDestruction: RecordViewLogic.disappeared(camera)

    Timer {
        interval: 1000
        repeat: true
        running: record.startedAt !== undefined
        onTriggered: record.tick++
    }

    Shortcut {
        sequence: "Space"
        enabled: record.hasPerson && record.page.primaryEnabled
        onActivated: RecordViewLogic.primary(record.camera, DudidirStore)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The header.
        RowLayout {
            spacing: 20
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 18
            Layout.bottomMargin: 18

            DudidirMark {
                size: 42
            }
            Button {
                objectName: "backToSession"
                text: "Back to session"
                icon.source: SymbolIcons.source("chevron.left")
                enabled: record.page.backEnabled
                onClicked: RecordViewLogic.leave(record.camera, DudidirStore)
            }
            Rectangle {
                implicitWidth: 1
                implicitHeight: 36
                color: Qt.rgba(TextStyle.text.r, TextStyle.text.g, TextStyle.text.b, 0.12)
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    objectName: "recordTitle"
                    text: record.page.title
                    font.pixelSize: TextStyle.title2
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "recordDetail"
                    visible: text !== ""
                    text: record.page.detail
                    font.pixelSize: TextStyle.callout
                    color: TextStyle.secondary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            Button {
                objectName: "readerWindow"
                text: "Reader window"
                icon.source: SymbolIcons.source("display.2")
                onClicked: DudidirStore.openReaderWindow()
            }
            Button {
                objectName: "toggleSides"
                text: RecordViewLogic.sidesTitle(record.showSides)
                icon.source: SymbolIcons.source("doc.text")
                onClicked: record.showSides = !record.showSides
            }
            Button {
                id: more

                objectName: "more"
                text: "More"
                icon.source: SymbolIcons.source("ellipsis")
                enabled: record.page.moreEnabled
                onClicked: moreMenu.popup(more, 0, more.height)

                Menu {
                    id: moreMenu

                    MenuItem {
                        objectName: "importRecording"
                        text: "Import a recording…"
                        visible: record.hasPerson
                        height: visible ? implicitHeight : 0
                        enabled: record.page.importEnabled
                        onTriggered: DudidirStore.startImportTake()
                    }
                    MenuItem {
                        objectName: "openRecordings"
                        text: "Open recordings"
                        onTriggered: RecordViewLogic.openRecordings(record.camera, DudidirStore)
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(TextStyle.text.r, TextStyle.text.g, TextStyle.text.b, 0.12)
        }

        Loader {
            id: area

            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: record.hasPerson ? recordingArea : emptyState
            // The page opens with the keyboard on its primary button (the camera's, or the way to choose
            // someone), which Return and Space then press; on the first control while that button waits.
            onLoaded: {
                const item = OpeningFocus.item(record, area.item.primaryButton)
                if (item)
                    item.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }

    Component {
        id: recordingArea

        ColumnLayout {
            readonly property Item primaryButton: primary

            spacing: 0

            // The slates.
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 14

                Switch {
                    objectName: "slates"
                    text: "Opening & closing slates"
                    checked: DudidirStore.includeRecordingSlates
                    enabled: record.page.slatesEnabled
                    onToggled: DudidirStore.includeRecordingSlates = checked
                }
                Label {
                    objectName: "slateCaption"
                    text: record.page.slateCaption
                    font.pixelSize: TextStyle.callout
                    color: TextStyle.secondary
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            // The picture, and beside it the sides.
            RowLayout {
                spacing: 20
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 24

                ColumnLayout {
                    spacing: 14
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignTop

                    Rectangle {
                        objectName: "preview"
                        color: "black"
                        radius: 14
                        clip: true
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: 260

                        Loader {
                            anchors.fill: parent
                            active: record.cameraReady
                            sourceComponent: CameraPreview {
                                preview: record.camera.preview
                            }
                        }

                        ColumnLayout {
                            objectName: "previewPlaceholder"
                            visible: !record.cameraReady
                            anchors.centerIn: parent
                            spacing: 8

                            SymbolIcon {
                                symbol: "video"
                                size: 34
                                color: "white"
                                Layout.alignment: Qt.AlignHCenter
                            }
                            Label {
                                text: record.page.previewTitle
                                color: "white"
                                font.pixelSize: TextStyle.title3
                                font.weight: Font.DemiBold
                                Layout.alignment: Qt.AlignHCenter
                            }
                            Label {
                                text: "Use the button below to enable your camera and microphone."
                                color: Qt.rgba(1, 1, 1, 0.7)
                                font.pixelSize: TextStyle.callout
                                Layout.alignment: Qt.AlignHCenter
                            }
                        }

                        Rectangle {
                            objectName: "recordingBadge"
                            visible: record.page.badge !== ""
                            anchors.top: parent.top
                            anchors.left: parent.left
                            anchors.margins: 16
                            radius: 8
                            color: Brand.red
                            implicitWidth: badgeRow.implicitWidth + 24
                            implicitHeight: badgeRow.implicitHeight + 16

                            RowLayout {
                                id: badgeRow

                                anchors.centerIn: parent
                                spacing: 6

                                SymbolIcon {
                                    symbol: "record.circle.fill"
                                    size: 13
                                    color: "white"
                                }
                                Label {
                                    text: record.page.badge
                                    color: "white"
                                    font.pixelSize: TextStyle.callout
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }

                    RowLayout {
                        objectName: "cameraProblem"
                        visible: record.camera !== null && record.camera.problem !== ""
                        spacing: 6
                        Layout.fillWidth: true

                        SymbolIcon {
                            symbol: "exclamationmark.triangle"
                            size: 14
                            color: Brand.orangeTint
                        }
                        Label {
                            text: record.camera !== null ? record.camera.problem : ""
                            color: Brand.orangeTint
                            font.pixelSize: TextStyle.callout
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }

                    Card {
                        objectName: "lastTake"
                        visible: record.page.showsLastTake
                        padding: 14
                        Layout.fillWidth: true

                        RowLayout {
                            spacing: 12

                            SymbolIcon {
                                symbol: "checkmark.circle.fill"
                                size: 22
                                color: Brand.greenTint
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true

                                Label {
                                    objectName: "lastTakeTitle"
                                    text: record.page.lastTakeTitle
                                    font.pixelSize: TextStyle.callout
                                    font.weight: Font.DemiBold
                                    Layout.fillWidth: true
                                }
                                Label {
                                    objectName: "lastTakeDetail"
                                    text: record.page.lastTakeDetail
                                    font.pixelSize: TextStyle.caption
                                    color: TextStyle.secondary
                                    Layout.fillWidth: true
                                }
                            }
                            Button {
                                objectName: "reviewTake"
                                text: "Review take"
                                enabled: record.page.reviewEnabled
                                onClicked: RecordViewLogic.review(record.camera, DudidirStore,
                                                                  record.page.lastTakeId)
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "sides"
                    visible: record.showSides
                    radius: 12
                    color: Brand.surface
                    Layout.preferredWidth: 290
                    Layout.fillHeight: true

                    ScrollView {
                        anchors.fill: parent
                        anchors.margins: 18
                        contentWidth: availableWidth
                        clip: true

                        ColumnLayout {
                            width: parent.width
                            spacing: 12

                            Label {
                                text: "Reader’s sides"
                                font.pixelSize: TextStyle.headline
                                font.weight: Font.DemiBold
                            }
                            TextEdit {
                                id: sidesText

                                objectName: "sidesText"
                                // Selectable text is not in the accessible tree by itself: a screen reader reads it here.
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                readOnly: true
                                selectByMouse: true
                                textFormat: TextEdit.PlainText
                                wrapMode: TextEdit.Wrap
                                font.family: TextStyle.serif
                                font.pixelSize: 16
                                color: TextStyle.text
                                selectionColor: Brand.accent
                                selectedTextColor: Brand.accentText
                                Layout.fillWidth: true
                            }
                            SpacedText {
                                document: sidesText.textDocument
                                text: RecordViewLogic.sidesText(DudidirStore.person?.sides ?? "")
                                lineSpacing: 7
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Qt.rgba(TextStyle.text.r, TextStyle.text.g, TextStyle.text.b, 0.12)
            }

            // The bar with the state and the primary button.
            Rectangle {
                color: palette.alternateBase
                Layout.fillWidth: true
                implicitHeight: controls.implicitHeight + 40

                RowLayout {
                    id: controls

                    anchors.fill: parent
                    anchors.leftMargin: 28
                    anchors.rightMargin: 28
                    anchors.topMargin: 20
                    anchors.bottomMargin: 20
                    spacing: 18

                    Item {
                        implicitWidth: 22
                        implicitHeight: 22

                        BusyIndicator {
                            anchors.fill: parent
                            visible: record.page.statusMark === "progress"
                            running: visible
                        }
                        SymbolIcon {
                            objectName: "statusMark"
                            anchors.fill: parent
                            visible: record.page.statusMark !== "progress"
                            symbol: record.page.statusMark
                            size: 22
                            color: record.page.statusTone === "red" ? Brand.redTint : Brand.greenTint
                        }
                    }
                    ColumnLayout {
                        spacing: 2

                        RowLayout {
                            spacing: 10

                            Label {
                                objectName: "statusTitle"
                                text: record.page.statusTitle
                                font.pixelSize: TextStyle.headline
                                font.weight: Font.DemiBold
                            }
                            TabularText {
                                objectName: "elapsed"
                                visible: record.startedAt !== undefined
                                text: record.tick, RecordViewLogic.elapsed(record.startedAt)
                                font.pixelSize: TextStyle.headline
                                font.weight: Font.DemiBold
                            }
                        }
                        Label {
                            objectName: "statusDetail"
                            text: record.page.statusDetail
                            font.pixelSize: TextStyle.callout
                            color: TextStyle.secondary
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Button {
                        id: primary

                        objectName: "primary"
                        role: "primary"
                        size: "large"
                        destructive: record.cameraRecording
                        text: record.page.primaryTitle
                        icon.source: SymbolIcons.source(record.page.primarySymbol)
                        font.pixelSize: TextStyle.title3
                        enabled: record.page.primaryEnabled
                        onClicked: RecordViewLogic.primary(record.camera, DudidirStore)
                    }
                }
            }
        }
    }

    Component {
        id: emptyState

        ColumnLayout {
            readonly property Item primaryButton: chooseFromSession

            spacing: 16

            Item {
                Layout.fillHeight: true
            }
            Empty {
                objectName: "chooseTalent"
                title: "Choose talent to record"
                detail: "Select someone in the session so every take is saved to the right audition."
                icon: "video"
                Layout.fillWidth: true
            }
            Button {
                id: chooseFromSession

                objectName: "chooseFromSession"
                role: "primary"
                text: "Choose from session"
                Layout.alignment: Qt.AlignHCenter
                onClicked: RecordViewLogic.leave(record.camera, DudidirStore)
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }
}
