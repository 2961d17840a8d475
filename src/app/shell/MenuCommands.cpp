/*
 * Answers from the arguments alone and keeps no state, so a QML binding recalculates when a value
 * it passes in changes.
 */
#include "MenuCommands.h"

// Without a workspace there is no public display either.

bool MenuCommands::checkForUpdates(bool hasWorkspace, bool publicDisplay, bool isRecording) const {
    // Without a workspace publicDisplay is ignored: (false, true, false) gives true, (true, true,
    // false) gives false.
    return !(isRecording || (hasWorkspace && publicDisplay));
}

bool MenuCommands::openSessionRoom(bool hasWorkspace, bool publicDisplay, bool isRecording) const {
    return !(!hasWorkspace || isRecording || (hasWorkspace && publicDisplay));
}

bool MenuCommands::recordTake(bool hasPerson, bool hasWorkspace, bool publicDisplay, bool isRecording) const {
    return !(!hasPerson || isRecording || (hasWorkspace && publicDisplay));
}

bool MenuCommands::syncSavedWork(bool hasWorkspace, bool publicDisplay) const {
    return !(!hasWorkspace || (hasWorkspace && publicDisplay));
}
