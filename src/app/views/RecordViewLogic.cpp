/*
 * Turns the camera's flags and the store's state into one complete description of the recording
 * page, and carries out what its buttons do. QML hands loose values to page(), which packs them
 * into two structs, lets decide() work out texts, symbols and enable flags, and returns the result
 * as a map. decide() touches neither the camera nor the store, so it depends on its arguments
 * alone. The actions read the live camera and store again instead of relying on a page worked out
 * earlier. Those that change the screen pass one shared gate, mayLeave(), which shuts the camera
 * down first.
 */
#include "RecordViewLogic.h"

#include "Clock.h"
#include "LabelFormat.h"
#include "platform/Camera.h"
#include "store/DudidirStore.h"
#include "store/RecordVariant.h"

#include <algorithm>

std::optional<Take> RecordViewLogic::lastTake(const RecordList<Take> &takes,
                                              const std::optional<Person> &person) {
    if (!person)
        return std::nullopt;
    std::optional<Take> last;
    for (const Take &take : takes) {
        // The list need not be sorted. The strict comparison settles ties: with numbers 2, 5, 5
        // the second take is kept and the third is passed over.
        if (take.auditionId == person->id && (!last || take.number > last->number))
            last = take;
    }
    return last;
}

RecordViewLogic::Page RecordViewLogic::decide(const CameraState &camera, const StoreState &store) {
    Page page;
    if (store.person) {
        page.title = store.person->name();
        // Only parts with text are collected, so no separator is left dangling: "Lead" and
        // "Hamlet" give "Lead · Hamlet", and an empty role gives just "Hamlet".
        QStringList detail;
        if (!store.person->role.isEmpty())
            detail.append(store.person->role);
        if (store.production && !store.production->name.isEmpty())
            detail.append(store.production->name);
        page.detail = detail.join(QStringLiteral(" · "));
    } else {
        page.title = QStringLiteral("Record a take");
        if (store.production && !store.production->name.isEmpty())
            page.detail = store.production->name;
    }

    // The store's flag can outlast the camera's, and that gap is the saving phase. While both are
    // set the take is still being filmed, so saving and camera.recording are never true together.
    page.saving = store.recording && !camera.recording;
    const std::optional<Take> last = lastTake(store.takes, store.person);

    // The order of the tests matters. Stopping comes before recording because both flags can be
    // set at once, and "Stop & save" would then invite a second press. Saving comes before ready,
    // so that a ready camera does not offer the next take too early.
    if (camera.stopping)
        page.primaryTitle = QStringLiteral("Finishing recording…");
    else if (camera.recording)
        page.primaryTitle = QStringLiteral("Stop & save");
    else if (page.saving)
        page.primaryTitle = QStringLiteral("Saving take…");
    else if (camera.enabling)
        page.primaryTitle = QStringLiteral("Opening camera…");
    else if (camera.ready)
        page.primaryTitle = last ? QStringLiteral("Record next take") : QStringLiteral("Start take");
    else
        page.primaryTitle = QStringLiteral("Enable camera & mic");
    page.primarySymbol = camera.recording ? QStringLiteral("stop.fill")
                         : camera.ready   ? QStringLiteral("record.circle")
                                          : QStringLiteral("video");
    // Without a production nobody may edit, and a busy store blocks editing for as long as it is
    // busy.
    const bool mayEdit = store.production && store.production->canEdit && !store.busy;
    // The phases in between block the button whatever the rights are. A running recording can be
    // stopped even if the store is busy or the production is read-only, since otherwise the take
    // could not be ended from here. Only enabling the camera and starting a take need mayEdit.
    if (camera.enabling || camera.stopping || page.saving)
        page.primaryEnabled = false;
    else if (camera.recording)
        page.primaryEnabled = true;
    else
        page.primaryEnabled = mayEdit;
    // Tests recording, then ready, in the same order as primary(), so the action announced here is
    // the one a press carries out. Change both together.
    page.primaryAction = camera.recording ? Stop : camera.ready ? Start : Enable;

    // These texts are filled in during a recording too; showsLastTake alone decides whether they
    // are seen.
    if (last) {
        page.lastTakeId = last->id;
        page.lastTakeTitle = QStringLiteral("Take %1 saved on this computer").arg(last->number);
        page.lastTakeDetail = durationLabel(last->duration) + QStringLiteral(" · Available offline");
    }
    page.showsLastTake = last && !store.recording;
    page.slateCaption = store.production && store.production->organizationLogo
                            ? QStringLiteral("2 seconds each · organization logo saved for offline use")
                            : QStringLiteral("2 seconds each · ORV logo and production details");

    // The progress mark is no coloured symbol, so the tone stays empty here.
    if (page.saving || camera.stopping) {
        page.statusMark = QStringLiteral("progress");
    } else if (camera.recording) {
        page.statusMark = QStringLiteral("record.circle.fill");
        page.statusTone = QStringLiteral("red");
    } else {
        page.statusMark = QStringLiteral("internaldrive");
        page.statusTone = QStringLiteral("green");
    }
    // While the camera is stopping but still recording, the title stays "Recording locally" beside
    // the progress mark. It changes to "Saving your take" once the camera's recording flag clears
    // with the store's still set.
    page.statusTitle = page.saving        ? QStringLiteral("Saving your take")
                       : camera.recording ? QStringLiteral("Recording locally")
                                          : QStringLiteral("Saved on this computer");
    if (page.saving)
        page.statusDetail = QStringLiteral("Finishing and protecting the recording. Keep Voridez open.");
    else if (camera.recording)
        page.statusDetail = QStringLiteral("Stop and save before returning to the session.");
    else if (store.rehearsal)
        page.statusDetail = QStringLiteral("Rehearsal takes stay on this computer.");
    else
        page.statusDetail = QStringLiteral("You can record offline and sync when you reconnect.");

    page.previewTitle =
        camera.enabling ? QStringLiteral("Opening your camera…") : QStringLiteral("Ready when you are");
    if (camera.recording)
        page.badge = camera.stopping ? QStringLiteral("Finishing") : QStringLiteral("Recording");
    // The store's flag is used here, not the camera's, so these controls stay disabled through the
    // saving phase as well.
    page.backEnabled = !store.recording;
    page.moreEnabled = !store.recording && !camera.enabling;
    page.importEnabled = mayEdit;
    page.slatesEnabled = !store.recording;
    // Not tied to the store's flag: review() itself does nothing while the store records.
    page.reviewEnabled = !camera.enabling;
    return page;
}

QVariantMap RecordViewLogic::page(bool ready, bool enabling, bool recording, bool stopping,
                                  bool storeRecording, bool busy, bool rehearsal, const QVariant &production,
                                  const QVariant &person, const QVariant &takes) const {
    // Both structs are filled by position, so the values must follow the order of the fields in
    // the header. Swapping two of the bools would still compile.
    const CameraState cameraState{ready, enabling, recording, stopping};
    const StoreState storeState{storeRecording,
                                busy,
                                rehearsal,
                                RecordVariant::record<Production>(production),
                                RecordVariant::record<Person>(person),
                                RecordVariant::records<Take>(takes)};
    const Page page = decide(cameraState, storeState);
    // A field added to Page reaches QML only if it gets an entry here too. The action travels as
    // its enum number: Stop 0, Start 1, Enable 2.
    return {
        {QStringLiteral("title"), page.title},
        {QStringLiteral("detail"), page.detail},
        {QStringLiteral("saving"), page.saving},
        {QStringLiteral("primaryTitle"), page.primaryTitle},
        {QStringLiteral("primarySymbol"), page.primarySymbol},
        {QStringLiteral("primaryEnabled"), page.primaryEnabled},
        {QStringLiteral("primaryAction"), int(page.primaryAction)},
        {QStringLiteral("lastTakeId"), page.lastTakeId},
        {QStringLiteral("lastTakeTitle"), page.lastTakeTitle},
        {QStringLiteral("lastTakeDetail"), page.lastTakeDetail},
        {QStringLiteral("showsLastTake"), page.showsLastTake},
        {QStringLiteral("slateCaption"), page.slateCaption},
        {QStringLiteral("statusMark"), page.statusMark},
        {QStringLiteral("statusTone"), page.statusTone},
        {QStringLiteral("statusTitle"), page.statusTitle},
        {QStringLiteral("statusDetail"), page.statusDetail},
        {QStringLiteral("previewTitle"), page.previewTitle},
        {QStringLiteral("badge"), page.badge},
        {QStringLiteral("backEnabled"), page.backEnabled},
        {QStringLiteral("moreEnabled"), page.moreEnabled},
        {QStringLiteral("importEnabled"), page.importEnabled},
        {QStringLiteral("slatesEnabled"), page.slatesEnabled},
        {QStringLiteral("reviewEnabled"), page.reviewEnabled},
    };
}

QString RecordViewLogic::elapsed(const QVariant &startedAt) const {
    // Without this check a missing start would convert to 0, and the label would show the clock's
    // whole reading as a duration.
    if (!startedAt.isValid() || startedAt.isNull())
        return QString();
    // The clock can read less than the start, for instance after it was set back: a start of 105
    // and a reading of 103 give -2, which is raised to 0.
    return durationLabel(std::max(0.0, Clock::now() - startedAt.toDouble()));
}

QString RecordViewLogic::sidesTitle(bool shown) {
    return shown ? QStringLiteral("Hide sides") : QStringLiteral("Show sides");
}

QString RecordViewLogic::sidesText(const QString &sides) {
    return sides.isEmpty() ? QStringLiteral("No sides are saved for this role.") : sides;
}

// Chooses by the camera's state at the moment of the press. A ready camera without a selected
// person does nothing, because a take needs someone to belong to.
void RecordViewLogic::primary(Camera *camera, DudidirStore *store) const {
    if (!camera || !store)
        return;
    if (camera->recording()) {
        camera->stop();
    } else if (camera->ready()) {
        if (const std::optional<Person> person = store->person())
            camera->start(store, *person);
    } else {
        // The outcome shows in the camera's state.
        camera->enable();
    }
}

namespace {

// Whether the page may be left now (never while the store records); when it may, the camera goes off first.
bool mayLeave(Camera *camera, DudidirStore *store) {
    // The refusal comes before the camera is touched, so an attempt to leave does not disturb a
    // running take. A missing store counts as a refusal, while a missing camera does not keep
    // anyone on the page.
    if (!store || store->isRecording())
        return false;
    if (camera)
        camera->shutdown();
    return true;
}

} // namespace

void RecordViewLogic::review(Camera *camera, DudidirStore *store, const QString &takeId) const {
    if (!mayLeave(camera, store))
        return;
    // The selection is set before the screen changes, so it is already in place when the
    // recordings page appears.
    store->setSelectedTakeId(takeId);
    store->setScreen(Screen::recordings);
}

void RecordViewLogic::leave(Camera *camera, DudidirStore *store) const {
    if (mayLeave(camera, store))
        store->setScreen(Screen::roster);
}

void RecordViewLogic::openRecordings(Camera *camera, DudidirStore *store) const {
    if (mayLeave(camera, store))
        store->setScreen(Screen::recordings);
}

// Does not pass through mayLeave(): the page is already gone, so there is nothing to refuse and no
// screen to set.
void RecordViewLogic::disappeared(Camera *camera) const {
    if (camera)
        camera->shutdown();
}
