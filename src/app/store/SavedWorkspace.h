#pragma once

#include "Vault.h"
#include "Workspace.h"

#include <exception>
#include <optional>

// The workspace of the owner signed in last as reopening found it: read from its vault, checked and stamped
// with the opening on whatever thread read it (DudidirStore::readSaved), for the store to take on its own
// (DudidirStore::reopen). Neither vault nor workspace when there was nothing to reopen; an error instead when
// reopening failed.
struct SavedWorkspace {
    std::optional<Vault> vault;
    std::optional<Workspace> workspace;
    // When it was reopened, as it is stamped.
    double openedAt = 0;
    std::exception_ptr error;
    // The saved workspace could not be read and the generation before it was opened; when that one was
    // saved.
    bool fromPrevious = false;
    double previousSavedAt = 0;
    // The stamp of the opening could not be saved (a full or read-only disk): the workspace opens all the
    // same, and this says why it is not saved yet.
    std::exception_ptr saveError;
};
