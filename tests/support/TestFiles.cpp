/*
 * Reads and overwrites whole files for tests; putFile() truncates on opening, so the old content
 * is lost even when the write then fails.
 */
#include "TestFiles.h"

#include <QFile>
#include <QTest>

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void putFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
