import QtQuick
import Voridez

// The save dialog of the day's CSV report, suggesting the store's name for it in the documents folder (the
// home folder without one); the store writes the chosen file. Cancelling changes nothing.
DesktopFileDialog {
    objectName: "reportDialog"
    title: "Export session report"
    saving: true
    nameFilters: ["Comma-separated values (*.csv)"]
    defaultSuffix: "csv"
    currentFolder: ReportsViewLogic.reportFolder()
    selectedFile: ReportsViewLogic.reportFile(DudidirStore.reportFileName)
    onChosen: file => DudidirStore.exportReport(file)
}
