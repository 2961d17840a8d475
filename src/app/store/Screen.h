#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The pages of the workspace. A page is known by its title (its raw value); `icon` names its symbol. QML
// knows the type as the singleton `Screens` (Qt Quick's own `Screen` is the display):
// `Screens.title(DudidirStore.screen)`, `Screens.page("Session room")`.
class Screen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Screens)
    QML_SINGLETON
    // Every page in order, each as {"page": value, "title": raw value, "icon": symbol name}.
    Q_PROPERTY(QVariantList allCases READ allCasesVariant CONSTANT)

public:
    enum Page {
        today,
        productions,
        sessions,
        roster,
        talent,
        record,
        recordings,
        compare,
        selects,
        wrap,
        reports,
        uploads,
        profile,
        script,
        lobby,
        sheet,
        kiosk,
    };
    Q_ENUM(Page)

    using QObject::QObject;

    // The page's title, which is also its identity.
    Q_INVOKABLE static QString title(Screen::Page page);
    Q_INVOKABLE static QString icon(Screen::Page page);
    // The page of exactly that title; nothing for any other text.
    static std::optional<Page> fromRawValue(const QString &title);
    // For QML: the page of that title, or -1.
    Q_INVOKABLE static int page(const QString &title);
    static const QList<Page> &allCases();

private:
    static QVariantList allCasesVariant();
};
