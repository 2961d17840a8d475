import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The bar above the page: the production and date in use, the device storage with what waits for the
// service, and the profile.
RowLayout {
    id: bar

    spacing: 18

    ComboBox {
        id: picker

        objectName: "productionPicker"
        Accessible.name: "Production"
        model: DudidirStore.productions
        textRole: "name"
        valueRole: "id"
        currentIndex: RootViewLogic.productionIndex(DudidirStore.productions, DudidirStore.productionId)
        enabled: RootViewLogic.productionPickerEnabled(DudidirStore.isRecording, DudidirStore.busy)
        implicitContentWidthPolicy: ComboBox.WidestText
        Layout.maximumWidth: 270
        onActivated: {
            DudidirStore.selectProduction(currentValue)
            currentIndex = Qt.binding(() => RootViewLogic.productionIndex(DudidirStore.productions,
                                                                          DudidirStore.productionId))
        }
    }
    Label {
        text: "/"
        color: TextStyle.tertiary
    }
    Label {
        objectName: "date"
        text: Labels.calendar(DudidirStore.date)
        font.pixelSize: TextStyle.callout
        color: TextStyle.secondary
    }

    Item { Layout.fillWidth: true }

    Button {
        objectName: "storage"
        text: RootViewLogic.storageTitle(DudidirStore.pendingCount)
        icon.source: SymbolIcons.source("internaldrive")
        font.pixelSize: TextStyle.caption
        font.weight: Font.Medium
        enabled: !DudidirStore.isRecording
        onClicked: DudidirStore.screen = Screens.page("Sync & storage")
    }

    AbstractButton {
        id: profile

        readonly property var person: DudidirStore.profile

        objectName: "profile"
        implicitWidth: 34
        implicitHeight: 34
        enabled: !DudidirStore.isRecording
        Accessible.name: RootViewLogic.profileName(DudidirStore.hasWorkspace, person?.firstName ?? "",
                                                   person?.lastName ?? "")
        onClicked: DudidirStore.screen = Screens.page("My profile")

        contentItem: Rectangle {
            radius: 8
            color: Brand.accentWash
            opacity: profile.enabled ? 1 : 0.5
            Label {
                anchors.centerIn: parent
                text: RootViewLogic.initials(profile.person?.firstName ?? "", profile.person?.lastName ?? "")
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Brand.accentTint
            }
        }

        FocusRing {
            shown: profile.visualFocus
            itemRadius: 8
        }
    }
}
