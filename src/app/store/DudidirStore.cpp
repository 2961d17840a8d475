/*
 * Holds the application's shared state, tells QML when part of it changes and hands QML converted
 * copies. A setter stores its value through `publish`, which signals only a real difference, and
 * where other values are worked out from it, `derivedChanged` signals those next. A changed
 * workspace is saved by `commit` first and then goes to `setWorkspace`, which compares it with the
 * one before and signals what moved. Selections are kept as ids and a date, and the derived
 * readers look them up in the workspace on each read. `m_qmlCache` keeps the converted values, so
 * it has to be emptied before a signal makes QML read again.
 */
#include "DudidirStore.h"

#include "Clock.h"
#include "DiskSpace.h"
#include "RecordVariant.h"
#include "UnconfirmedSave.h"
#include "platform/Camera.h"
#include "platform/PamOwnerAuthentication.h"

#include "HttpTransport.h"
#include <QJSEngine>

#include <algorithm>

namespace {

// The rule of a production's takes.
auto ofProduction(const QString &production) {
    // Holds a reference to the caller's string, not a copy, so the string must outlive the
    // predicate. Both callers pass the member `m_productionId`.
    return [&production](const Take &take) { return take.productionId == production; };
}

// The store the application made; QML's singleton.
DudidirStore *theStore = nullptr;

// Absent text becomes a variant holding nullptr, which QML sees as null; a default-made QVariant
// would arrive as undefined. Text that is present but empty stays an empty string.
QVariant optionalText(const std::optional<QString> &text) {
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

// Null, undefined and anything that is not text read as absent.
std::optional<QString> textFrom(const QVariant &value) {
    // The type is compared exactly because toString() converts: the number 7 would become the id
    // "7", and an invalid variant an empty text that counts as present.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

// Members are initialised in the order the header declares them, whatever the order here. That
// order matters twice: `m_network` must exist before `m_api` is given its raw pointer, and
// `m_ownerPrompt` before the authentication that asks through it.
DudidirStore::DudidirStore(Dependencies dependencies, bool restoreSaved, QObject *parent)
    : QObject(parent)
    , m_date(Workspace::dateKey(Clock::now()))
    , m_network(dependencies.network ? std::move(dependencies.network) : std::make_unique<HttpTransport>())
    , m_api(dependencies.timeouts ? std::make_unique<DudidirAPI>(m_network.get(), *dependencies.timeouts)
                                  : std::make_unique<DudidirAPI>(m_network.get()))
    , m_camera(dependencies.camera ? std::move(dependencies.camera) : std::make_unique<Camera>())
    , m_scannerCamera(std::move(dependencies.scannerCamera))
    , m_browserSignIn(dependencies.browserSignIn ? std::move(dependencies.browserSignIn)
                                                 : std::make_unique<BrowserSignIn>())
    , m_appleSignInConfigured(dependencies.appleSignInConfigured)
    , m_nativePasskey(dependencies.nativePasskey ? std::move(dependencies.nativePasskey)
                                                 : std::make_unique<NativePasskey>())
    , m_ownerAuthentication(dependencies.ownerAuthentication
                                ? std::move(dependencies.ownerAuthentication)
                                : std::make_unique<PamOwnerAuthentication>(m_ownerPrompt))
    , m_openVault(dependencies.openVault ? std::move(dependencies.openVault)
                                         : [](const QString &owner) { return Vault(owner); })
    , m_freeSpace(dependencies.freeSpace ? std::move(dependencies.freeSpace) : &DiskSpace::available) {
    // The store constructed last is the one `create` hands out. The destructor clears the pointer
    // only while it still names the store going away, so a newer store stays reachable.
    theStore = this;
    // Soon after the change, once its frame has shown, and before the next one is likely.
    m_collector.setSingleShot(true);
    m_collector.setInterval(20);
    connect(&m_collector, &QTimer::timeout, this, [this] {
        // A store that no QML engine has taken up has no engine here, and the timer then does
        // nothing.
        if (QJSEngine *engine = qjsEngine(this))
            engine->collectGarbage();
    });
    // Comes last, because reopening publishes a workspace and needs the members and the
    // collector's timer in place.
    if (restoreSaved)
        restore();
}

DudidirStore::~DudidirStore() {
    // Set before anything is taken down, because `Session::gone()` reads it. The QPointer in a
    // session does not help yet: it turns null only in QObject's own destructor, which runs after
    // this body.
    m_closing = true;
    if (theStore == this)
        theStore = nullptr;
    // Work still waiting on the sign-in prompts or the service resumes while they go away, and finds the
    // store closing.
    m_nativePasskey.reset();
    m_browserSignIn.reset();
    // The client goes while `m_network`, whose raw pointer it was given, still exists.
    m_api.reset();
}

// The engine would take ownership of what a singleton's factory returns and delete it with itself,
// although the application owns the store; marking it as C++'s prevents that. Without a store the
// result is null.
DudidirStore *DudidirStore::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine) {
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    if (theStore)
        QJSEngine::setObjectOwnership(theStore, QJSEngine::CppOwnership);
    return theStore;
}

// --- published state ---

template <class T> bool DudidirStore::publish(T &field, const T &value, void (DudidirStore::*notify)()) {
    // Setting an equal value ends here without a signal, and the `false` also keeps the setters
    // from signalling derived values. A binding that writes back what it has just read therefore
    // comes to rest.
    if (field == value)
        return false;
    // Stored before the signal, because handlers read the property back while it is being emitted.
    field = value;
    // QML's copies of derived values may depend on it, and are read again on this signal.
    m_qmlCache.clear();
    (this->*notify)();
    return true;
}

// The cache is emptied before the first signal, not between them: a handler may read a derived
// value whose own signal comes later in the list, and must find it worked out from the new state.
// Nothing is compared here, so a signal means only that the value may have moved.
void DudidirStore::derivedChanged(std::initializer_list<void (DudidirStore::*)()> notifiers) {
    m_qmlCache.clear();
    for (const auto notify : notifiers)
        (this->*notify)();
}

void DudidirStore::setWorkspace(std::optional<Workspace> workspace) {
    // Opening or closing: with one side missing there is nothing to compare, so everything that
    // hangs on the workspace signals.
    if (!m_workspace || !workspace) {
        m_workspace = std::move(workspace);
        // Nothing of a workspace signed out of stays behind in the counts.
        m_pendingCount = {};
        m_takeCount = {};
        m_roomActionsWaiting = {};
        m_rosterPlaces.reset();
        m_qmlCache.clear();
        emit workspaceChanged();
        emit profileChanged();
        emit productionsChanged();
        emit daysChanged();
        emit evaluationsChanged();
        derivedChanged({&DudidirStore::productionChanged, &DudidirStore::dayChanged,
                        &DudidirStore::peopleChanged, &DudidirStore::filteredPeopleChanged,
                        &DudidirStore::personChanged, &DudidirStore::takesChanged,
                        &DudidirStore::selectedTakeChanged, &DudidirStore::operationsChanged,
                        &DudidirStore::pendingCountChanged});
        return;
    }

    // A change replaces the workspace whole, but a check-in changes one person: views are told only of what
    // changed, so that a long day's lists are not read and shown again for every change. Lists that the
    // change did not touch are still shared with the workspace before it, and compare at once.
    const std::optional<Production> productionBefore = production();
    // The values before are read through the same readers as the values after, which all look at
    // `m_workspace`. They have to be taken before the exchange below.
    const std::optional<SessionDay> dayBefore = day();
    const std::optional<Person> personBefore = person();
    const std::optional<Take> selectedTakeBefore = selectedTake();
    const int pendingBefore = pendingCount();
    std::optional<Workspace> before = std::exchange(m_workspace, std::move(workspace));
    const Workspace &after = *m_workspace;
    // The draft counts too, because the `profile` and `profileDraft` properties share one signal.
    const bool profileMoved = after.profile != before->profile || after.profileDraft != before->profileDraft;
    const bool productionsMoved = after.productions != before->productions;
    const bool daysMoved = after.days != before->days;
    const bool evaluationsMoved = after.evaluations != before->evaluations;
    // The operations listed are those of the productions listed: a renamed production lists the same.
    const auto productionIds = [](const Workspace &workspace) {
        // The ids keep their stored order, so productions that only changed places count as moved
        // as well.
        QStringList ids;
        for (const Production &production : workspace.productions)
            ids.append(production.id);
        return ids;
    };
    // Operations the change did not touch are shared, and compare at once.
    const bool operationsMoved = after.operations != before->operations ||
                                 (productionsMoved && productionIds(after) != productionIds(*before));
    const std::optional<Production> productionAfter = production();
    // Compares the takes of all productions, which costs little when the list is shared, instead
    // of filtering both sides. A change to another production's take therefore signals too.
    // Whether a production is found matters because `takes()` is empty without one.
    const bool takesMoved =
        productionAfter.has_value() != productionBefore.has_value() || after.takes != before->takes;
    // The workspace before goes before anyone hears of the change, as it would without the comparison.
    before.reset();

    const std::optional<SessionDay> dayAfter = day();
    const RecordList<Person> noPeople;
    // A missing day and a day without people compare equal here: when an empty day is added,
    // `dayChanged` is emitted but `peopleChanged` is not.
    const bool peopleMoved =
        (dayAfter ? dayAfter->people : noPeople) != (dayBefore ? dayBefore->people : noPeople);
    const bool productionMoved = productionAfter != productionBefore;
    const bool dayMoved = dayAfter != dayBefore;
    const bool personMoved = person() != personBefore;
    const bool selectedTakeMoved = selectedTake() != selectedTakeBefore;
    // Compares the number alone. If one operation is accepted while another is added, the count
    // stays the same and only the operations signal.
    const bool pendingMoved = pendingCount() != pendingBefore;
    m_qmlCache.clear();

    // All comparisons are finished before the first signal. A handler may change the store again,
    // and the flags still describe this change.
    emit workspaceChanged();
    if (profileMoved)
        emit profileChanged();
    if (productionsMoved)
        emit productionsChanged();
    if (daysMoved)
        emit daysChanged();
    if (evaluationsMoved)
        emit evaluationsChanged();
    if (productionMoved)
        emit productionChanged();
    if (dayMoved)
        emit dayChanged();
    // The query is not touched here, so the search result can move only when the people do.
    if (peopleMoved) {
        emit peopleChanged();
        emit filteredPeopleChanged();
    }
    if (personMoved)
        emit personChanged();
    if (takesMoved)
        emit takesChanged();
    if (selectedTakeMoved)
        emit selectedTakeChanged();
    if (operationsMoved)
        emit operationsChanged();
    if (pendingMoved)
        emit pendingCountChanged();
    // These two lists are the ones worth a collection of their own; after other changes the engine
    // collects when it sees fit.
    if (peopleMoved || takesMoved)
        collectReplacedLists();
}

// Changes at 0, 8 and 15 ms share one collection at about 20 ms, and the next change after it
// starts the timer again. Restarting the timer each time would let a steady stream of changes
// postpone the collection without end.
void DudidirStore::collectReplacedLists() {
    // Not restarted: during a burst of changes (a sync pass) the lists are collected every so often.
    if (!m_collector.isActive())
        m_collector.start();
}

void DudidirStore::setScreen(Screen::Page screen) {
    publish(m_screen, screen, &DudidirStore::screenChanged);
}

// The operations and the pending count are not signalled, because they span all productions. The
// selected ids are kept; `person()` and `selectedTake()` give nothing while the new production
// does not hold them.
void DudidirStore::setProductionId(const QString &productionId) {
    if (publish(m_productionId, productionId, &DudidirStore::productionIdChanged))
        derivedChanged({&DudidirStore::productionChanged, &DudidirStore::dayChanged,
                        &DudidirStore::peopleChanged, &DudidirStore::filteredPeopleChanged,
                        &DudidirStore::personChanged, &DudidirStore::takesChanged,
                        &DudidirStore::selectedTakeChanged});
}

// Takes are chosen by production and not by date, so they are not signalled.
void DudidirStore::setDate(const QString &date) {
    if (publish(m_date, date, &DudidirStore::dateChanged))
        derivedChanged({&DudidirStore::dayChanged, &DudidirStore::peopleChanged,
                        &DudidirStore::filteredPeopleChanged, &DudidirStore::personChanged});
}

// The id is stored unchecked. `person()` gives nothing while nobody on the shown day has it, and
// finds the person again when a day that holds them is shown.
void DudidirStore::setSelectedPersonId(const std::optional<QString> &id) {
    if (publish(m_selectedPersonId, id, &DudidirStore::selectedPersonIdChanged))
        derivedChanged({&DudidirStore::personChanged});
}

void DudidirStore::setSelectedTakeId(const std::optional<QString> &id) {
    if (publish(m_selectedTakeId, id, &DudidirStore::selectedTakeIdChanged))
        derivedChanged({&DudidirStore::selectedTakeChanged});
}

void DudidirStore::setComparison(const QSet<QString> &comparison) {
    publish(m_comparison, comparison, &DudidirStore::comparisonChanged);
}

// The selected person is looked up among all the day's people, so a search that hides them from
// the list does not deselect them.
void DudidirStore::setQuery(const QString &query) {
    if (publish(m_query, query, &DudidirStore::queryChanged))
        derivedChanged({&DudidirStore::filteredPeopleChanged});
}

void DudidirStore::setBusy(bool busy) {
    publish(m_busy, busy, &DudidirStore::busyChanged);
}

void DudidirStore::setSyncing(bool syncing) {
    publish(m_syncing, syncing, &DudidirStore::syncingChanged);
}

void DudidirStore::setPauseSync(bool pauseSync) {
    publish(m_pauseSync, pauseSync, &DudidirStore::pauseSyncChanged);
}

void DudidirStore::setNotice(const QString &notice) {
    publish(m_notice, notice, &DudidirStore::noticeChanged);
}

void DudidirStore::setError(const std::optional<QString> &error) {
    publish(m_error, error, &DudidirStore::errorChanged);
}

void DudidirStore::setChallenge(const std::optional<QJsonObject> &challenge) {
    publish(m_challenge, challenge, &DudidirStore::challengeChanged);
}

void DudidirStore::setBrowserMethod(const std::optional<QString> &method) {
    publish(m_browserMethod, method, &DudidirStore::browserMethodChanged);
}

void DudidirStore::setPasskeyWaiting(bool waiting) {
    publish(m_passkeyWaiting, waiting, &DudidirStore::passkeyWaitingChanged);
}

void DudidirStore::setSignInStatus(const std::optional<QString> &status) {
    publish(m_signInStatus, status, &DudidirStore::signInStatusChanged);
}

void DudidirStore::setShowUpdates(bool show) {
    publish(m_showUpdates, show, &DudidirStore::showUpdatesChanged);
}

void DudidirStore::setIsRecording(bool recording) {
    publish(m_isRecording, recording, &DudidirStore::isRecordingChanged);
}

void DudidirStore::setIncludeRecordingSlates(bool include) {
    publish(m_includeRecordingSlates, include, &DudidirStore::includeRecordingSlatesChanged);
}

void DudidirStore::setRoomConnection(const QString &status) {
    publish(m_roomConnection, status, &DudidirStore::roomConnectionChanged);
}

// --- derived values ---

std::optional<Production> DudidirStore::production() const {
    if (!m_workspace)
        return std::nullopt;
    for (const Production &production : m_workspace->productions) {
        if (production.id == m_productionId)
            return production;
    }
    return std::nullopt;
}

std::optional<SessionDay> DudidirStore::day() const {
    // A day whose production is no longer listed counts as no day. A production found here also
    // means that `m_workspace` is set, which the next lookup relies on.
    if (!production())
        return std::nullopt;
    if (const SessionDay *found = m_workspace->findDay(m_productionId, m_date))
        return *found;
    return std::nullopt;
}

RecordList<Person> DudidirStore::people() const {
    const std::optional<SessionDay> current = day();
    return current ? current->people : RecordList<Person>();
}

RecordList<Person> DudidirStore::filteredPeople() const {
    return m_search.matching(people(), m_query);
}

std::optional<Person> DudidirStore::person() const {
    if (!m_selectedPersonId)
        return std::nullopt;
    for (const Person &person : people()) {
        if (person.id == *m_selectedPersonId)
            return person;
    }
    return std::nullopt;
}

RecordList<Take> DudidirStore::takes() const {
    if (!production())
        return {};
    return m_workspace->takes.filtered(ofProduction(m_productionId));
}

int DudidirStore::takeCount() const {
    if (!production())
        return 0;
    // The rule depends on the selected production, so its id goes along with it; `pendingCount()`
    // has a fixed rule and passes none.
    return m_takeCount.count(m_workspace->takes, ofProduction(m_productionId), m_productionId);
}

std::optional<Take> DudidirStore::selectedTake() const {
    if (!m_selectedTakeId)
        return std::nullopt;
    // Searches the selected production's takes only: the id of another production's take gives
    // nothing, although the workspace holds that take.
    for (const Take &take : takes()) {
        if (take.id == *m_selectedTakeId)
            return take;
    }
    return std::nullopt;
}

RecordList<Operation> DudidirStore::operations() const {
    if (!m_workspace)
        return {};
    const QList<Production> &productions = m_workspace->productions;
    // Leaves out operations whose production the workspace does not list, while `pendingCount()`
    // has no such filter. With three undelivered operations, one of them for an unlisted
    // production, this list has two entries and the count is three.
    return m_workspace->operations.filtered([&productions](const Operation &operation) {
        return std::any_of(productions.cbegin(), productions.cend(), [&](const Production &production) {
            return production.id == operation.productionId;
        });
    });
}

int DudidirStore::pendingCount() const {
    if (!m_workspace)
        return 0;
    return m_pendingCount.count(m_workspace->operations, [](const Operation &operation) {
        return operation.state != Delivery::accepted;
    });
}

// --- the road of every change ---

void DudidirStore::stampAndSave(Workspace &workspace, const Vault &vault, double now) {
    // Stamps the caller's own object, so the workspace published afterwards carries the same time
    // as the saved one.
    workspace.lastOpenedAt = now;
    vault.save(workspace);
}

void DudidirStore::commit(Workspace changed) {
    if (!m_vault)
        throw DudidirError::expired();
    // Any other failure passes straight through: `changed` is dropped, and both the published
    // workspace and `m_behindDisk` stay as they were.
    try {
        stampAndSave(changed, *m_vault, Clock::now());
    } catch (const UnconfirmedSave &) {
        // The file holds the change already: the next save must build on it, not on what it replaced.
        m_behindDisk = false;
        setWorkspace(std::move(changed));
        throw;
    }
    // The whole workspace was written, so this save also makes up for an opening that could not be
    // saved.
    m_behindDisk = false;
    setWorkspace(std::move(changed));
}

void DudidirStore::saveIfBehind() {
    // The usual case, and a cheap one, since this is called on every pass of the window's loop.
    if (!m_behindDisk || !m_workspace || !m_vault)
        return;
    try {
        // Saves the open workspace in place, without a copy or a signal: the screens show its
        // content already, and only `lastOpenedAt` moves.
        stampAndSave(*m_workspace, *m_vault, Clock::now());
        m_behindDisk = false;
    } catch (const UnconfirmedSave &) {
        // The file is in place, as in `commit`. Left to the handler below, the flag would stay set
        // and every pass would write the file again.
        m_behindDisk = false;
    } catch (...) {
        // Still full or read-only: the alert said so at the opening, and the next pass tries again.
    }
}

// The queued connection makes the work wait for the event loop even when called on the store's own
// thread, and Qt drops the call if the store is destroyed first. `work` is released as soon as it
// returns at its first wait, so a coroutine lambda passed here must not use its captures after
// that; what it needs later belongs in parameters or in a member coroutine.
void DudidirStore::later(std::function<QCoro::Task<>()> work) {
    QMetaObject::invokeMethod(
        this, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

// --- QML's view ---

template <class Make> QVariant DudidirStore::cached(const char *key, Make make) const {
    // Each reader needs a key of its own, since two readers sharing one would get each other's
    // value. An entry counts by its presence, so a null result is kept as well and not worked out
    // again until the cache is emptied.
    const QByteArray name(key);
    const auto found = m_qmlCache.constFind(name);
    if (found != m_qmlCache.constEnd())
        return *found;
    const QVariant value = make();
    m_qmlCache.insert(name, value);
    return value;
}

bool DudidirStore::qmlRehearsal() const {
    return m_workspace && m_workspace->rehearsal;
}

QVariant DudidirStore::qmlPublicDisplay() const {
    return m_workspace ? RecordVariant::optional(m_workspace->publicDisplay) : QVariant::fromValue(nullptr);
}

QVariant DudidirStore::qmlProfile() const {
    if (!m_workspace)
        return QVariant::fromValue(nullptr);
    return cached("profile", [this] { return QVariant(RecordVariant::map(m_workspace->profile)); });
}

QVariantList DudidirStore::qmlEvaluations() const {
    if (!m_workspace)
        return {};
    // toList() shares the cached list instead of copying it, so the records are converted once per
    // change however often QML reads the property.
    return cached("evaluations", [this] { return QVariant(RecordVariant::list(m_workspace->evaluations)); })
        .toList();
}

QVariantList DudidirStore::qmlProductions() const {
    if (!m_workspace)
        return {};
    return cached("productions", [this] { return QVariant(RecordVariant::list(m_workspace->productions)); })
        .toList();
}

QVariantList DudidirStore::qmlDays() const {
    if (!m_workspace)
        return {};
    return cached("days", [this] { return QVariant(RecordVariant::list(m_workspace->days)); }).toList();
}

QVariant DudidirStore::qmlSelectedPersonId() const {
    return optionalText(m_selectedPersonId);
}

void DudidirStore::setQmlSelectedPersonId(const QVariant &id) {
    setSelectedPersonId(textFrom(id));
}

QVariant DudidirStore::qmlSelectedTakeId() const {
    return optionalText(m_selectedTakeId);
}

void DudidirStore::setQmlSelectedTakeId(const QVariant &id) {
    setSelectedTakeId(textFrom(id));
}

QStringList DudidirStore::qmlComparison() const {
    // A QSet has no fixed order. Sorting gives QML the same list for the same set on every read.
    QStringList ids(m_comparison.cbegin(), m_comparison.cend());
    ids.sort();
    return ids;
}

void DudidirStore::setQmlComparison(const QStringList &ids) {
    // Repeated ids collapse: "b", "a", "b" is read back as "a", "b". Assigning the same ids in
    // another order gives an equal set, and nothing signals.
    setComparison(QSet<QString>(ids.cbegin(), ids.cend()));
}

QVariant DudidirStore::qmlError() const {
    return optionalText(m_error);
}

void DudidirStore::setQmlError(const QVariant &error) {
    setError(textFrom(error));
}

QVariant DudidirStore::qmlChallenge() const {
    return m_challenge ? QVariant(m_challenge->toVariantMap()) : QVariant::fromValue(nullptr);
}

QVariant DudidirStore::qmlBrowserMethod() const {
    return optionalText(m_browserMethod);
}

QVariant DudidirStore::qmlSignInStatus() const {
    return optionalText(m_signInStatus);
}

QVariant DudidirStore::qmlProduction() const {
    return cached("production", [this] { return RecordVariant::optional(production()); });
}

QVariant DudidirStore::qmlDay() const {
    return cached("day", [this] { return RecordVariant::optional(day()); });
}

QVariantList DudidirStore::qmlPeople() const {
    return cached("people", [this] { return QVariant(RecordVariant::list(people())); }).toList();
}

QVariant DudidirStore::qmlDayRecord() const {
    return cached("dayRecord", [this] {
        const std::optional<SessionDay> current = day();
        return current ? RecordVariant::handle(*current) : QVariant::fromValue(nullptr);
    });
}

QVariant DudidirStore::qmlPeopleRecords() const {
    // Without a day this is a handle to an empty list, whereas `dayRecord` is null then.
    return cached("peopleRecords", [this] { return RecordVariant::handle(people()); });
}

QVariant DudidirStore::qmlFilteredPeopleRecords() const {
    return cached("filteredPeopleRecords", [this] { return RecordVariant::handle(filteredPeople()); });
}

QVariant DudidirStore::qmlTakeRecords() const {
    return cached("takeRecords", [this] { return RecordVariant::handle(takes()); });
}

QVariantList DudidirStore::qmlFilteredPeople() const {
    return cached("filteredPeople", [this] { return QVariant(RecordVariant::list(filteredPeople())); })
        .toList();
}

Camera *DudidirStore::qmlCamera() const {
    return dynamic_cast<Camera *>(m_camera.get());
}

QVariant DudidirStore::qmlPerson() const {
    return cached("person", [this] { return RecordVariant::optional(person()); });
}

QVariantList DudidirStore::qmlTakes() const {
    return cached("takes", [this] { return QVariant(RecordVariant::list(takes())); }).toList();
}

QVariant DudidirStore::qmlSelectedTake() const {
    return cached("selectedTake", [this] { return RecordVariant::optional(selectedTake()); });
}

QVariantList DudidirStore::qmlOperations() const {
    return cached("operations", [this] { return QVariant(RecordVariant::list(operations())); }).toList();
}

// --- QML's starters ---

void DudidirStore::startSignIn(const QString &email, const QString &password, const QString &code) {
    // The returned task is dropped on purpose. A QCoro task starts at once, runs inside this call
    // up to its first wait and goes on afterwards without its handle. The coroutine takes its
    // texts by value, because the references received here end with the call. Nobody awaits it, so
    // an exception leaving it would reach no caller.
    signIn(email, password, code);
}

void DudidirStore::startSignInWithBrowser(const QString &method) {
    signInWithBrowser(method);
}

void DudidirStore::startSignInWithPasskey() {
    signInWithPasskey();
}

void DudidirStore::startSignInWithApple() {
    signInWithApple();
}

void DudidirStore::startLoadDates() {
    loadDates();
}

void DudidirStore::startPrepareDay() {
    prepareDay();
}
