import QtQuick
import Voridez
import QtQuick.Controls

ApplicationWindow {
    id: workspace

    objectName: "workspace"
    title: "ORV Voridez"
    width: 1440
    height: 940
    minimumWidth: 1100
    minimumHeight: 740
    visible: true
    palette.highlight: Brand.accent
}
