#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The productions page: a card for every production the account may see, in a grid of as many columns as
// fit, and a notice when there is none.
class ProductionsViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The narrowest a production card may be.
    static constexpr double minimumColumnWidth = 290;

    using QObject::QObject;

    Q_INVOKABLE bool showsEmpty(bool hasWorkspace, int productionCount) const;
    Q_INVOKABLE QString accessBadge(bool canEdit) const;
    // How many columns of at least `minimumColumnWidth` fit into `width` with `spacing` between them; at
    // least one.
    Q_INVOKABLE int columns(double width, double spacing) const;
    // The production whose "Open production" button is the page's one primary button: the current production
    // when it has a card, else the first card; empty without cards.
    static QString leadingProduction(const QStringList &ids, const QString &currentId);
    // The same over the store's productions (maps with "id").
    Q_INVOKABLE QString leadingProduction(const QVariantList &productions, const QString &currentId) const;
};
