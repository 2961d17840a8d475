import QtQuick
import Voridez

// A person's check-in code in a sheet of its own, made by the row that shows it when first presented.
Sheet {
    id: sheet

    // The person as they were when the sheet opened; the sheet shows that code until it closes.
    property var presented: null

    function present(person) {
        presented = person
        open()
    }

    objectName: "codeSheet"
    onClosed: presented = null

    content: Component {
        CheckInCodeView {
            person: sheet.presented
            onDone: sheet.close()
        }
    }
}
