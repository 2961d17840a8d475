/*
 * Keeps secrets in one in-memory hash and copies that hash whole to and from a file, ending the
 * process when the file cannot be opened.
 */
#include "FileSecrets.h"

#include <QDataStream>
#include <QFile>

namespace {

// The line feed keeps pairs apart that would otherwise join to the same key, such as "ab" with "c"
// and "a" with "bc".
QString itemKey(const QString &service, const QString &account) {
    return service + QLatin1Char('\n') + account;
}

} // namespace

void FileSecrets::store(const QString &service, const QString &account, const QByteArray &value) {
    m_items.insert(itemKey(service, account), value);
}

std::optional<QByteArray> FileSecrets::lookup(const QString &service, const QString &account) {
    const auto found = m_items.constFind(itemKey(service, account));
    return found == m_items.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
}

void FileSecrets::erase(const QString &service, const QString &account) {
    m_items.remove(itemKey(service, account));
}

void FileSecrets::save(const QString &path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QDataStream out(&file);
    out << m_items;
}

// Replaces what is held rather than adding to it.
void FileSecrets::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QDataStream in(&file);
    in >> m_items;
}
