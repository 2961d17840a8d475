import QtQuick
import Voridez

// The portrait of a person of the store (a person's map, as in DudidirStore.people), `size` square.
Portrait {
    id: avatar

    required property var person

    readonly property var shown: PortraitLogic.avatar(person)

    photoData: shown.data
    initials: shown.initials
    name: shown.name
}
