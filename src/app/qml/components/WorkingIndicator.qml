import QtQuick
import QtQuick.Controls

// The status strip's sign that the store is at work, shown while it is.
BusyIndicator {
    objectName: "working"
    running: true
}
