#pragma once

#include "Person.h"
#include "Production.h"
#include "SessionDay.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The session room: which of the searched people the status filter shows, when the scan and reminder sheets
// may open, the toolbar's status line, the empty roster's hint and the read-only notice.
class RosterViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The status picker's entries: "All talent", then every room state's text in order.
    Q_PROPERTY(QStringList statuses READ statuses CONSTANT)

public:
    static inline const QString allTalent = QStringLiteral("All talent");

    // What the page needs of the store.
    struct Input {
        // The store's search result (`filteredPeople`) and the whole day (`people`).
        RecordList<Person> searched;
        RecordList<Person> people;
        std::optional<Production> production;
        std::optional<SessionDay> day;
        bool busy = false;
        bool isRecording = false;
        bool rehearsal = false;
        QString roomConnection;
    };

    struct Page {
        // The rows, in roster order.
        RecordList<Person> shown;
        bool scanEnabled = false;
        bool remindEnabled = false;
        QString statusLine;
        // The empty block's detail, for when `shown` is empty.
        QString emptyDetail;
        // Whether the view-only notice shows under the roster.
        bool readOnly = false;
    };

    using QObject::QObject;

    static QStringList statuses();
    static Page decide(const Input &input, const QString &filter);

    // The same for QML, from the store's values (the people as maps or as their handles); `shown` is the
    // people as C++ holds them, for KeyedListModel's `records`, and `shownCount` their number.
    Q_INVOKABLE QVariantMap page(const QVariant &searched, const QVariant &people, const QVariant &production,
                                 const QVariant &day, bool busy, bool isRecording, bool rehearsal,
                                 const QString &roomConnection, const QString &filter) const;
};
