import QtQuick
import Voridez

// The save dialog of the day's CSV report, suggesting the store's name for it in the folder of the last report
// saved (else the documents folder, else home); the store writes the chosen file. Cancelling changes nothing.
DesktopFileDialog {
    objectName: "reportDialog"
    title: "Export session report"
    saving: true
    nameFilters: ["Comma-separated values (*.csv)"]
    defaultSuffix: "csv"
    kind: DialogFolders.Reports
    currentFolder: DialogFolders.reports
    selectedFile: ReportsViewLogic.reportFile(DialogFolders.reports, DudidirStore.reportFileName)
    onChosen: file => DudidirStore.exportReport(file)
}
