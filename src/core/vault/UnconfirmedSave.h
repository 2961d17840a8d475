#pragma once

#include <QString>

#include <stdexcept>

// A file written into place whose folder could not be synchronised afterwards: the new content is what the
// folder holds now, but a crash could still bring back what it replaced. Whoever saved it must go on from the
// new content, since that is what the next start reads, and must not call it saved on this device.
class UnconfirmedSave : public std::runtime_error {
public:
    UnconfirmedSave(int code, const QString &folder)
        : std::runtime_error(
              QStringLiteral("The change is in place, but this computer could not confirm that it "
                             "reached the disk. Check the disk before you go on.")
                  .toStdString())
        , m_code(code)
        , m_folder(folder) {}

    // The errno of the failed synchronisation (or of opening the folder for it).
    int code() const { return m_code; }
    const QString &folder() const { return m_folder; }

private:
    int m_code;
    QString m_folder;
};
