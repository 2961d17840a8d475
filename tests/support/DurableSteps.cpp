/*
 * Listens to the steps Posix reports and judges from their order whether a file or folder was put
 * in place so that it survives a crash. Each step goes through record(), which brings its paths to
 * one spelling and appends it to m_steps under the mutex. The checks spell their argument the same
 * way, take the mutex once and search the list by index, with an empty string meaning success.
 * replacedAs() and failure() read the list without locking, so their caller must hold the mutex.
 */
#include "DurableSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = Posix::DurableStep::Kind;

// One spelling per file: the real path of its folder and its own name, so that a path the code built and the
// path the kernel reports for an open file compare equal. The file itself may be gone (a renamed temporary).
QString normalized(const QString &path) {
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a folder that no longer exists, so the plain absolute path
    // stands in. With /tmp/link leading to /data, /tmp/link/a becomes /data/a.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

QString pathOf(int fd) {
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray target(4096, '\0');
    // readlink() writes no terminating zero, so the returned length cuts the name out of the
    // buffer. On failure the result is empty, which makes record() use the step's own path.
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    return length > 0 ? QFile::decodeName(target.left(length)) : QString();
}

qint64 sizeOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? qint64(info.st_size) : -1;
}

const char *nameOf(Kind kind) {
    switch (kind) {
    case Kind::written:
        return "written";
    case Kind::fileSynced:
        return "file synced";
    case Kind::renamed:
        return "renamed";
    case Kind::folderSynced:
        return "folder synced";
    }
    return "?";
}

} // namespace

DurableSteps::DurableSteps()
    : m_observer([this](const Posix::DurableStep &step) { record(step); }) {
    // Registered once every member is built, because record() needs the mutex and the list, which
    // are declared after the observer.
    Posix::observeDurableSteps(&m_observer);
}

DurableSteps::~DurableSteps() {
    Posix::observeDurableSteps(nullptr);
}

void DurableSteps::record(const Posix::DurableStep &step) {
    Step recorded{step.kind, {}, {}, -1};
    if (step.fd >= 0) {
        recorded.path = pathOf(step.fd);
        recorded.size = sizeOf(step.fd);
    }
    if (recorded.path.isEmpty())
        recorded.path = step.path;
    // A synchronised folder is resolved itself, while a file keeps its own name and only its
    // parent is resolved: the checks look for the real folder, even when it was reached through a
    // link.
    recorded.path = step.kind == Kind::folderSynced ? QFileInfo(recorded.path).canonicalFilePath()
                                                    : normalized(recorded.path);
    if (step.kind == Kind::renamed)
        recorded.target = normalized(step.target);
    // A refused synchronisation is handed back through the step and not recorded, so the checks
    // see that folder as not synchronised.
    if (step.kind == Kind::folderSynced && m_folderRefusal.load() != 0) {
        step.refusal = m_folderRefusal.load();
        return;
    }
    const QMutexLocker lock(&m_mutex);
    m_steps.append(recorded);
}

QString DurableSteps::replaced(const QString &target) const {
    const QString name = normalized(target);
    const QMutexLocker lock(&m_mutex);
    return replacedAs(name, QFileInfo(name).size(), m_steps.size());
}

QString DurableSteps::placedFolder(const QString &target) const {
    const QString name = normalized(target);
    const QString parent = QFileInfo(QFileInfo(name).absolutePath()).canonicalFilePath();
    const QMutexLocker lock(&m_mutex);
    qsizetype rename = -1;
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i].kind == Kind::renamed && m_steps[i].target == name)
            rename = i;
    }
    if (rename < 0)
        return failure(QStringLiteral("nothing was renamed to %1").arg(name));
    const QString staged = m_steps[rename].path;
    const QStringList files = QDir(name).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (files.isEmpty())
        return failure(QStringLiteral("%1 holds no files").arg(name));
    // The files were put in place under the staged name, so their steps are looked for there and
    // only before the folder's rename, while their sizes are read where they stand now. For a
    // target /v staged as /v.tmp, the file /v/a is checked as /v.tmp/a.
    for (const QString &file : files) {
        const QString problem =
            replacedAs(staged + u'/' + file, QFileInfo(name + u'/' + file).size(), rename);
        if (!problem.isEmpty())
            return problem;
    }
    for (qsizetype i = rename + 1; i < m_steps.size(); ++i) {
        if (m_steps[i].kind == Kind::folderSynced && m_steps[i].path == parent)
            return {};
    }
    return failure(QStringLiteral("%1 was not synchronised after the rename to %2").arg(parent, name));
}

QString DurableSteps::replacedAs(const QString &name, qint64 size, qsizetype before) const {
    // The folder may be gone by now under this name (a staged folder renamed into place).
    const QString folder = normalized(QFileInfo(name).absolutePath());
    // The last rename before the limit wins, so a target saved twice is judged by its latest save:
    // with renames at steps 2 and 6, step 6 is taken, or step 2 when `before` is 5.
    qsizetype rename = -1;
    for (qsizetype i = 0; i < before; ++i) {
        if (m_steps[i].kind == Kind::renamed && m_steps[i].target == name)
            rename = i;
    }
    if (rename < 0)
        return failure(QStringLiteral("nothing was renamed to %1").arg(name));
    const QString temporary = m_steps[rename].path;

    qsizetype sync = -1;
    for (qsizetype i = 0; i < rename; ++i) {
        if (m_steps[i].kind == Kind::fileSynced && m_steps[i].path == temporary)
            sync = i;
    }
    if (sync < 0)
        return failure(QStringLiteral("%1 was not synchronised before it was renamed").arg(temporary));
    // The search runs past the rename up to `before`, so a later write recorded under the
    // temporary's name fails the check as well.
    for (qsizetype i = sync + 1; i < before; ++i) {
        if (m_steps[i].kind == Kind::written && m_steps[i].path == temporary)
            return failure(QStringLiteral("%1 was written after it was synchronised").arg(temporary));
    }
    // The sizes must be equal: 120 bytes at the synchronisation and 90 now means the target no
    // longer holds what was synchronised.
    if (m_steps[sync].size != size)
        return failure(QStringLiteral("%1 held %2 bytes when synchronised, %3 now stand at %4")
                           .arg(temporary)
                           .arg(m_steps[sync].size)
                           .arg(size)
                           .arg(name));

    for (qsizetype i = rename + 1; i < before; ++i) {
        if (m_steps[i].kind == Kind::folderSynced && m_steps[i].path == folder)
            return {};
    }
    return failure(QStringLiteral("%1 was not synchronised after the rename to %2").arg(folder, name));
}

QString DurableSteps::synced(const QString &path) const {
    const QString name = normalized(path);
    const QMutexLocker lock(&m_mutex);
    // Each write cancels the synchronisation before it, and `written` keeps the largest size seen
    // after a write. A write to 10 bytes, a synchronisation and a write to 25 leave `sync` at -1,
    // which fails; one more synchronisation at 25 passes.
    qsizetype sync = -1;
    qint64 written = -1;
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i].path != name)
            continue;
        if (m_steps[i].kind == Kind::fileSynced) {
            sync = i;
        } else if (m_steps[i].kind == Kind::written) {
            sync = -1;
            written = std::max(written, m_steps[i].size);
        }
    }
    if (written < 0)
        return failure(QStringLiteral("nothing was written to %1").arg(name));
    if (sync < 0)
        return failure(QStringLiteral("%1 was not synchronised after its last write").arg(name));
    if (m_steps[sync].size < written)
        return failure(QStringLiteral("%1 held %2 bytes when synchronised, %3 were written")
                           .arg(name)
                           .arg(m_steps[sync].size)
                           .arg(written));
    return {};
}

QStringList DurableSteps::renamed() const {
    const QMutexLocker lock(&m_mutex);
    QStringList names;
    for (const Step &step : m_steps) {
        if (step.kind == Kind::renamed)
            names.append(step.target);
    }
    return names;
}

// Takes no lock itself: QMutex is not recursive, and the checks call this while they hold it.
QString DurableSteps::failure(const QString &what) const {
    QString text = what + QStringLiteral("; steps:");
    for (const Step &step : m_steps) {
        text += QStringLiteral("\n    ") + QLatin1String(nameOf(step.kind)) + u' ' + step.path;
        if (step.kind == Kind::renamed)
            text += QStringLiteral(" -> ") + step.target;
        if (step.size >= 0)
            text += QStringLiteral(" (%1 bytes)").arg(step.size);
    }
    return text;
}
