#pragma once

#include <QString>

#include <exception>

// What the alert says when a file the user chose in a dialog cannot be written or read: which file and why,
// in words. A failed file operation names the file it was done to, which may be a temporary file of ours
// beside the user's file or inside the vault; that name never reaches the user. Any other failure (a refusal,
// a changed workspace, a media error) keeps its own sentence.
namespace FileFailure {

// Why writing into a folder the user chose failed, for an errno.
QString savingReason(int code);
// Why reading a file the user chose failed, for an errno.
QString readingReason(int code);

// A failure while `subject` ("The report") was saved as `destination`: a file error beside the destination
// becomes a sentence that names the file and its folder.
std::exception_ptr saving(const QString &subject, const QString &destination, std::exception_ptr error);
// A failure while the movie `source` was imported: a file error names the movie and says why.
std::exception_ptr importing(const QString &source, std::exception_ptr error);
// The movie `source` is no movie that can be played here.
std::exception_ptr unplayable(const QString &source);

} // namespace FileFailure
