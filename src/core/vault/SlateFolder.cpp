#include "SlateFolder.h"

#include "Text.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace {

void makeFolder(const QString &path) {
    const QString parent = QFileInfo(path).path();
    if (parent != path && !QFileInfo::exists(parent))
        makeFolder(parent);
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw std::system_error(errno, std::generic_category(), "Could not create " + native.toStdString());
}

} // namespace

SlateFolder::SlateFolder(const QString &outputFile)
    : m_path(QFileInfo(outputFile).absolutePath() + QStringLiteral("/playback-slates-") + Text::newUuid()) {
    makeFolder(m_path);
    // mkdir honours the umask; the folder must be private whatever it is.
    const QByteArray native = QFile::encodeName(m_path);
    if (::chmod(native.constData(), 0700) != 0) {
        const int error = errno;
        QDir(m_path).removeRecursively();
        throw std::system_error(error, std::generic_category(), "Could not protect " + native.toStdString());
    }
}

SlateFolder::~SlateFolder() {
    QDir(m_path).removeRecursively();
}

QString SlateFolder::file(const QString &name) const {
    return m_path + QLatin1Char('/') + name;
}
