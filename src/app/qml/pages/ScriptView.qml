import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The material saved with the session for one talent: their text sides at a size chosen here, and their
// saved PDF documents; from here the reader's window opens for the same talent.
ColumnLayout {
    id: page

    // The sides' text size in points; starts afresh each time the page is shown.
    property int size: ScriptViewLogic.initialSize

    readonly property var person: DudidirStore.person

    spacing: 20

    RowLayout {
        spacing: 12
        Layout.fillWidth: true

        Label {
            text: "Talent / role"
        }
        ComboBox {
            objectName: "talentPicker"
            Accessible.name: "Talent / role"
            textRole: "text"
            valueRole: "value"
            // A day may hold thousands: the entries change by the row, and only those in sight are made.
            model: ChoiceListModel {
                objectName: "talentChoices"
                records: ScriptViewLogic.picker(DudidirStore.peopleRecords)
            }
            currentIndex: ScriptViewLogic.pickerIndex(DudidirStore.peopleRecords, DudidirStore.selectedPersonId)
            Layout.preferredWidth: 280
            onActivated: DudidirStore.selectedPersonId = currentValue
        }
        Item { Layout.fillWidth: true }
        Label {
            text: "Text size"
            font.pixelSize: TextStyle.caption
        }
        Slider {
            objectName: "textSize"
            Accessible.name: "Text size"
            from: ScriptViewLogic.smallestSize
            to: ScriptViewLogic.largestSize
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: page.size
            Layout.preferredWidth: 140
            onMoved: page.size = ScriptViewLogic.textSize(value)
        }
        Button {
            objectName: "openReader"
            text: "Open reader window"
            enabled: ScriptViewLogic.readerEnabled(page.person)
            onClicked: DudidirStore.openReaderWindow()
        }
    }

    Card {
        objectName: "sides"
        visible: ScriptViewLogic.showsSides(page.person)
        padding: 44
        Layout.fillWidth: true

        Item {
            implicitHeight: sides.implicitHeight

            TextEdit {
                id: sides

                objectName: "sidesText"
                width: parent.width
                // Selectable text is not in the accessible tree by itself: a screen reader reads it here.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.family: TextStyle.serif
                font.pixelSize: page.size
                color: TextStyle.text
                selectionColor: Brand.accent
                selectedTextColor: Brand.accentText
            }
            SpacedText {
                document: sides.textDocument
                text: page.person?.sides ?? ""
                lineSpacing: 12
            }
        }
    }

    Empty {
        objectName: "noSides"
        visible: !ScriptViewLogic.showsSides(page.person)
        title: "No text sides selected"
        detail: "Choose a talent whose sides were saved with the session."
        icon: "doc.text"
        Layout.fillWidth: true
    }

    Repeater {
        model: KeyedListModel {
            values: ScriptViewLogic.documents(page.person)
        }

        delegate: Card {
            id: documentCard

            required property var record

            objectName: "document-" + record.id
            padding: 22
            Layout.fillWidth: true

            LocalDocument {
                documentId: documentCard.record.id
                personId: page.person?.id ?? ""
            }
        }
    }
}
