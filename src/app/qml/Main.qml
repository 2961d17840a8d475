import QtQuick
import QtQuick.Window

Window {
    id: workspace
    title: "ORV Voridez"
    width: 1440
    height: 940
    minimumWidth: 1100
    minimumHeight: 740
    visible: true
}
