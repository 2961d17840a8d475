#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

// Rules for the files a session day downloads from addresses found in the service's data: which addresses
// may be fetched, which may carry our credentials, what the downloaded bytes are, and whether a stored file
// really opens. The addresses are untrusted text.
namespace AssetPolicy {

// The address to fetch for a text from the service; "/api/…" and "/uploads/…" are taken relative to the
// API host. Throws DudidirError: invalid for malformed or insecure addresses, scope for a path that holds
// a "." or ".." segment, escaped or not.
QUrl address(const QString &text, const QUrl &api);
// Whether the bearer token and the production header may travel with a request for `url`: only to the
// service's own "/api/" and "/uploads/" paths, and never along a path with a dot segment.
bool authenticates(const QUrl &url, const QUrl &api);
// "pdf" or "mp4" from the first bytes of a downloaded file. Throws DudidirError::invalid when they do not
// match what was expected.
QString extensionForHeader(const QByteArray &header, bool video);
// Checks that a stored script opens as an unlocked PDF with pages, or that a recording is a movie with a
// length, a picture and a decoder for it. A recording is read on the thread pool, a script on the calling
// thread. Throws DudidirError::invalid.
QCoro::Task<void> validateFile(QString path, bool video);

} // namespace AssetPolicy
