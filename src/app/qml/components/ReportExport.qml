import QtQuick
import QtQuick.Dialogs
import Voridez

// The save dialog of the day's CSV report, suggesting the store's name for it in the documents folder; the
// store writes the chosen file. Cancelling changes nothing.
FileDialog {
    objectName: "reportDialog"
    title: "Export session report"
    fileMode: FileDialog.SaveFile
    nameFilters: ["Comma-separated values (*.csv)"]
    defaultSuffix: "csv"
    currentFolder: ReportsViewLogic.reportFolder()
    selectedFile: ReportsViewLogic.reportFile(DudidirStore.reportFileName)
    onAccepted: DudidirStore.exportReport(selectedFile)
}
