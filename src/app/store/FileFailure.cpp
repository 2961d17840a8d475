/*
 * Rewords the exception of a failed save or import as a sentence for the user. Saving and
 * importing rethrow the exception they are given to learn its type, then compare the path of a
 * file error with the user's own file: a match gets a reason chosen by errno, another path a
 * general one about this computer. Results come back as exception pointers for the caller to raise
 * or show, and no state is kept between calls.
 */
#include "FileFailure.h"

#include "DudidirError.h"
#include "FileError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

// The text is copied into a QString at once, since a later strerror call may overwrite its buffer;
// it comes in the locale's encoding, hence the conversion.
QString systemSaid(int code) {
    return QStringLiteral("the system reported \u201C") + QString::fromLocal8Bit(std::strerror(code)) +
           QStringLiteral("\u201D");
}

QString quoted(const QString &text) {
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

std::exception_ptr sentence(const QString &text) {
    return std::make_exception_ptr(DudidirError::invalid(text));
}

// Whether a failed operation was done to `file` itself or to anything in the folder it goes into (the
// temporary file that is renamed into its place, the folder that is synchronised).
bool besideFile(const QString &failedPath, const QString &file) {
    const QString folder = QFileInfo(file).absolutePath();
    const QString failed = QDir::cleanPath(failedPath);
    // For /out/report.pdf, a failure on /out/report.tmp matches by its parent folder and one on
    // /out itself by the folder, while /out/old/report.pdf does not match, as its parent is
    // /out/old.
    return failed == QDir::cleanPath(file) || failed == folder || QFileInfo(failed).absolutePath() == folder;
}

} // namespace

QString FileFailure::savingReason(int code) {
    switch (code) {
    case ENOENT:
    // ENOTDIR means that a part of the path which should be a folder is something else, so to the
    // user the folder is missing too.
    case ENOTDIR:
        return QStringLiteral("that folder does not exist");
    case EACCES:
    case EPERM:
        return QStringLiteral("you do not have permission to save there");
    case EROFS:
        return QStringLiteral("that disk is read-only");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("there is not enough free space there");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EISDIR:
        return QStringLiteral("a folder already has that name");
    case EIO:
        return QStringLiteral("the disk reported an error");
    default:
        // A code without words of its own still gives a reason, in the system's wording.
        return systemSaid(code);
    }
}

QString FileFailure::readingReason(int code) {
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the file no longer exists");
    case EACCES:
    case EPERM:
        return QStringLiteral("you do not have permission to open it");
    case EINVAL:
    // Opening a folder can succeed and reading it then fail with EISDIR, so this is told as a
    // wrong kind of file.
    case EISDIR:
        return QStringLiteral("it is not a movie file");
    case EIO:
        return QStringLiteral("the disk reported an error");
    default:
        return systemSaid(code);
    }
}

std::exception_ptr FileFailure::saving(const QString &subject, const QString &destination,
                                       std::exception_ptr error) {
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const FileError &failure) {
        const QFileInfo file(destination);
        const QString named = subject + QStringLiteral(" could not be saved as ") + quoted(file.fileName());
        if (besideFile(failure.path(), destination))
            return sentence(named + QStringLiteral(" in ") + QDir::toNativeSeparators(file.absolutePath()) +
                            QStringLiteral(": ") + savingReason(failure.code()) + QLatin1Char('.'));
        // A file of ours, on this computer's side of the copy.
        const bool full = failure.code() == ENOSPC || failure.code() == EDQUOT;
        // The folder is left out here, because the failure did not happen there. EACCES on a file
        // elsewhere, for example, gives the sentence about the saved copy, not the one about
        // permission.
        return sentence(named + QStringLiteral(": ") +
                        (full ? QStringLiteral("there is not enough free space on this computer")
                              : QStringLiteral("the copy saved on this computer could not be read")) +
                        QLatin1Char('.'));
    } catch (...) {
        // Hands on the exception with its type intact, so a caller can still tell a refusal from
        // other errors.
        return std::current_exception();
    }
}

std::exception_ptr FileFailure::importing(const QString &source, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const FileError &failure) {
        const QString named =
            quoted(QFileInfo(source).fileName()) + QStringLiteral(" could not be imported: ");
        // Only the movie itself counts, not its neighbours as in saving. Both paths are cleaned as
        // text, so /in/./a.mov equals /in/a.mov, but symbolic links are not resolved.
        if (QDir::cleanPath(failure.path()) == QDir::cleanPath(source))
            return sentence(named + readingReason(failure.code()) + QLatin1Char('.'));
        // The copy inside this computer's saved work.
        const bool full = failure.code() == ENOSPC || failure.code() == EDQUOT;
        return sentence(named +
                        (full ? QStringLiteral("there is not enough free space on this computer")
                              : QStringLiteral("its copy could not be stored on this computer")) +
                        QLatin1Char('.'));
    } catch (...) {
        return std::current_exception();
    }
}

// Takes no exception, as the sentence depends on the file's name alone.
std::exception_ptr FileFailure::unplayable(const QString &source) {
    return sentence(quoted(QFileInfo(source).fileName()) +
                    QStringLiteral(" could not be imported: it is not a movie that can be played here."));
}
