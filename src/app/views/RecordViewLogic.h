#pragma once

#include "Person.h"
#include "Production.h"
#include "Take.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Camera;
class DudidirStore;

// The recording page: its texts, symbols and enable rules from the camera's state and the store's, and what
// its buttons do. The camera is the store's; the page only drives it.
class RecordViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // What the primary button does now.
    enum Action { Stop, Start, Enable };
    Q_ENUM(Action)

    struct CameraState {
        bool ready = false;
        bool enabling = false;
        bool recording = false;
        bool stopping = false;
    };

    struct StoreState {
        bool recording = false;
        bool busy = false;
        bool rehearsal = false;
        std::optional<Production> production;
        std::optional<Person> person;
        RecordList<Take> takes;
    };

    struct Page {
        // The header: the person's name (or "Record a take") and their role and production.
        QString title;
        QString detail;
        // The camera has finished the file and the store is still finishing the take.
        bool saving = false;
        QString primaryTitle;
        QString primarySymbol;
        bool primaryEnabled = false;
        Action primaryAction = Enable;
        // The last saved take of the person, shown while nothing is being recorded; empty id when none.
        QString lastTakeId;
        QString lastTakeTitle;
        QString lastTakeDetail;
        bool showsLastTake = false;
        QString slateCaption;
        // The bottom bar: its status mark ("progress", or a symbol in `statusTone`), title and line.
        QString statusMark;
        QString statusTone;
        QString statusTitle;
        QString statusDetail;
        // The preview's placeholder title, and its badge while recording (empty otherwise).
        QString previewTitle;
        QString badge;
        bool backEnabled = false;
        bool moreEnabled = false;
        bool importEnabled = false;
        bool slatesEnabled = false;
        bool reviewEnabled = false;

        bool operator==(const Page &) const = default;
    };

    using QObject::QObject;

    static Page decide(const CameraState &camera, const StoreState &store);
    // Of the person's takes, the one with the greatest number, the first in the list among equals.
    static std::optional<Take> lastTake(const RecordList<Take> &takes, const std::optional<Person> &person);

    // The same for QML, from the camera's flags and the store's state and maps, with the fields of Page under
    // their names.
    Q_INVOKABLE QVariantMap page(bool ready, bool enabling, bool recording, bool stopping,
                                 bool storeRecording, bool busy, bool rehearsal, const QVariant &production,
                                 const QVariant &person, const QVariant &takes) const;
    // The time since a take started ("mm:ss", never below zero), by the clock now.
    Q_INVOKABLE QString elapsed(const QVariant &startedAt) const;
    Q_INVOKABLE static QString sidesTitle(bool shown);
    Q_INVOKABLE static QString sidesText(const QString &sides);

    // The page's actions. The ways off the page do nothing while the store records, and shut the camera
    // down before they go.
    Q_INVOKABLE void primary(Camera *camera, DudidirStore *store) const;
    Q_INVOKABLE void review(Camera *camera, DudidirStore *store, const QString &takeId) const;
    Q_INVOKABLE void leave(Camera *camera, DudidirStore *store) const;
    Q_INVOKABLE void openRecordings(Camera *camera, DudidirStore *store) const;
    // The page left the screen: the camera goes off, but a take in progress goes on.
    Q_INVOKABLE void disappeared(Camera *camera) const;
};
