#include "FileDialogLogic.h"

#include <QDir>
#include <QVariantMap>

QList<FileDialogLogic::Crumb> FileDialogLogic::breadcrumb(const QString &folder, const QString &home) {
    const QString shown = QDir::cleanPath(folder);
    const QString homeFolder = QDir::cleanPath(home);
    const QString homePrefix =
        homeFolder.endsWith(QLatin1Char('/')) ? homeFolder : homeFolder + QLatin1Char('/');
    const bool atHome = !homeFolder.isEmpty() && (shown == homeFolder || shown.startsWith(homePrefix));

    QList<Crumb> crumbs{atHome ? Crumb{QStringLiteral("Home"), homeFolder}
                               : Crumb{QStringLiteral("Computer"), QStringLiteral("/")}};
    const QString below = atHome ? shown.mid(homePrefix.size()) : shown;
    QString path = crumbs.first().path;
    for (const QString &name : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = path.endsWith(QLatin1Char('/')) ? path + name : path + QLatin1Char('/') + name;
        crumbs.append({name, path});
    }
    return crumbs;
}

QVariantList FileDialogLogic::crumbs(const QString &folder) const {
    QVariantList shown;
    for (const Crumb &crumb : breadcrumb(folder, QDir::homePath()))
        shown.append(
            QVariantMap{{QStringLiteral("title"), crumb.title}, {QStringLiteral("path"), crumb.path}});
    return shown;
}

int FileDialogLogic::nameLength(const QString &name) const {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return int(dot > 0 ? dot : name.size());
}

QString FileDialogLogic::emptyText() const {
    return QStringLiteral("This folder holds no folders and no files of this kind.");
}
