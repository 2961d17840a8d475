/*
 * Replaces one stored day with a prepared one in three steps: it checks access and the prepared
 * roster, builds a merged roster, then swaps the day and reports the documents that lost their
 * last holder. The merged roster takes the prepared people in their order, followed by earlier
 * people whom local work still refers to. `days` changes only after the checks that refuse a day,
 * so a refusal leaves the workspace as it was.
 */
#include "Workspace.h"

#include "Clock.h"
#include "DudidirError.h"
#include "RoomAttendance.h"

#include <QSet>

// Merging a freshly prepared day in place of its earlier version, keeping what exists only on this device.

QStringList Workspace::mergePreparedDay(const SessionDay &prepared) {
    authorize(prepared.productionId, false, Clock::now());
    const auto refuse = [] {
        return DudidirError::invalid(
            QStringLiteral("Unlock the staff workspace and refresh a valid session."));
    };
    if (publicDisplay)
        throw refuse();
    // A person's id is the key for everything below, so a prepared roster that lists the same id
    // twice is refused whole.
    QSet<QString> preparedIds;
    for (const Person &person : prepared.people) {
        if (preparedIds.contains(person.id))
            throw refuse();
        preparedIds.insert(person.id);
    }

    const SessionDay *earlier = nullptr;
    for (const SessionDay &day : days) {
        if (day.id() == prepared.id()) {
            earlier = &day;
            break;
        }
    }
    // This copy must outlive the swap of the day: `earlier` points into `days` and must not be
    // followed once that list changes. With no earlier version it is empty and nobody is carried
    // over.
    const RecordList<Person> earlierPeople = earlier ? earlier->people : RecordList<Person>{};

    QStringList earlierDocuments;
    for (const Person &person : earlierPeople) {
        for (const SavedDocument &document : person.documents.value_or(QList<SavedDocument>{}))
            earlierDocuments.append(document.id);
    }

    // Work not yet accepted by the service, of this owner and production.
    QList<const Operation *> open;
    for (const Operation &operation : operations) {
        if (operation.ownerId == ownerId && operation.productionId == prepared.productionId &&
            operation.state != Delivery::accepted)
            open.append(&operation);
    }
    const auto hasOpen = [&open](const QString &auditionId, bool attendanceOnly) {
        for (const Operation *operation : open) {
            if (operation->auditionId == auditionId &&
                (!attendanceOnly || RoomAttendance::kinds().contains(operation->kind)))
                return true;
        }
        return false;
    };
    // The result points into `earlierPeople`, which stays unchanged for the whole method.
    const auto findEarlier = [&earlierPeople](const QString &id) -> const Person * {
        for (const Person &person : earlierPeople) {
            if (person.id == id)
                return &person;
        }
        return nullptr;
    };

    RecordList<Person> merged;
    merged.reserve(prepared.people.size());
    for (Person person : prepared.people) {
        // Being on the prepared roster ends any absence, so the mark is cleared.
        person.rosterAbsent.reset();
        // A room action still on its way to the service keeps its local effect over the service's roster.
        if (hasOpen(person.id, true)) {
            // Someone with an open room action but no earlier entry keeps the prepared times and
            // status.
            if (const Person *local = findEarlier(person.id)) {
                person.checkinTime = local->checkinTime;
                person.checkoutTime = local->checkoutTime;
                person.status = local->status;
            }
        }
        merged.append(std::move(person));
    }

    // People who left the roster stay, marked absent, while any work of this device refers to them.
    const auto isReferenced = [&](const QString &auditionId) {
        if (hasOpen(auditionId, false))
            return true;
        for (const Take &take : takes) {
            if (take.productionId == prepared.productionId && take.auditionId == auditionId)
                return true;
        }
        for (const Evaluation &evaluation : evaluations) {
            if (evaluation.productionId == prepared.productionId && evaluation.auditionId == auditionId)
                return true;
        }
        return false;
    };
    // Starting from the prepared ids keeps out anyone already merged. For example, with A, B and C
    // earlier, A and D prepared, and a take for B, the roster becomes A, D, B, and C is dropped.
    QSet<QString> mergedIds = preparedIds;
    for (const Person &person : earlierPeople) {
        if (mergedIds.contains(person.id) || !isReferenced(person.id))
            continue;
        Person absent = person;
        absent.rosterAbsent = true;
        absent.checkinToken.reset();
        mergedIds.insert(absent.id);
        merged.append(std::move(absent));
    }

    SessionDay day = prepared;
    day.people = std::move(merged);
    const QString dayId = day.id();
    // Every day with this id goes, not only the first one found above.
    days.removeIf([&dayId](const SessionDay &existing) { return existing.id() == dayId; });
    days.append(std::move(day));

    // The count runs over all days after the swap, so a document that another day or another
    // person still lists is not reported.
    QSet<QString> stillReferenced;
    for (const SessionDay &kept : days) {
        for (const Person &person : kept.people) {
            for (const SavedDocument &document : person.documents.value_or(QList<SavedDocument>{}))
                stillReferenced.insert(document.id);
        }
    }
    QStringList unreferenced;
    for (const QString &id : earlierDocuments) {
        if (!stillReferenced.contains(id))
            unreferenced.append(id);
    }
    return unreferenced;
}
