#pragma once

#include <QString>

// The private working folder of one slate render: "playback-slates-" + a new UUID beside the output file,
// 0700, removed with everything in it when this object goes away, whatever happened.
class SlateFolder {
public:
    // Creates the folder (and missing parents, 0700); throws FileError when it cannot.
    explicit SlateFolder(const QString &outputFile);
    ~SlateFolder();
    SlateFolder(const SlateFolder &) = delete;
    SlateFolder &operator=(const SlateFolder &) = delete;

    QString path() const { return m_path; }
    QString file(const QString &name) const;

private:
    QString m_path;
};
