#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the XDG data folder (QStandardPaths::GenericDataLocation) at a fresh temporary folder while it
// lives, so that code which finds its storage there never reaches the user's own data, however the test is
// run. The folder and everything written into it are removed at the end, and the earlier setting comes back.
class ScratchDataHome {
public:
    ScratchDataHome();
    ~ScratchDataHome();
    ScratchDataHome(const ScratchDataHome &) = delete;
    ScratchDataHome &operator=(const ScratchDataHome &) = delete;

    // The folder that stands in for the data folder; empty when none could be made.
    QString path() const;
    // True when GenericDataLocation now lies inside path().
    bool isActive() const;

private:
    QTemporaryDir m_folder;
    bool m_hadEarlier;
    QByteArray m_earlier;
};
