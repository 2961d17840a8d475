#pragma once

#include "JsonRecord.h"

#include <QStringList>

#include <optional>

// The staff's evaluation of one audition. Ranges are checked when it is saved, not here.
struct Evaluation {
    QString id;
    QString productionId;
    QString auditionId;
    int rating = 0;
    QString notes;
    QString recommendation;
    QList<QString> strengths;
    std::optional<QString> serverId;

    Evaluation() = default;
    Evaluation(QString id, QString productionId, QString auditionId, int rating, QString notes,
               QString recommendation, QList<QString> strengths);

    bool operator==(const Evaluation &) const = default;
    static const Json::Fields<Evaluation> &jsonFields();
};
