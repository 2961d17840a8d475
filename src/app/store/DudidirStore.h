#pragma once

#include "DudidirAPI.h"
#include "DudidirError.h"
#include "HttpTransport.h"
#include "PeopleSearch.h"
#include "RecordCount.h"
#include "RecordTally.h"
#include "SavedWorkspace.h"
#include "Screen.h"
#include "Vault.h"
#include "Workspace.h"
#include "platform/AppleSignIn.h"
#include "platform/BrowserSignIn.h"
#include "platform/CaptureBookkeeping.h"
#include "platform/CaptureCamera.h"
#include "platform/MovieFilePanel.h"
#include "platform/NativePasskey.h"
#include "platform/OwnerAuthentication.h"
#include "platform/OwnerPasswordPrompt.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class Camera;
class QJSEngine;
class QQmlEngine;
class ScannerCamera;

// The one store of the application: everything the screens show, and every user action. It lives on the main
// thread; the application makes exactly one and QML reaches it as the singleton `DudidirStore`.
//
// Every change of the workspace takes one road (`change`): a copy is changed, stamped with the time, saved
// whole in the owner's vault and only then published. Work that awaits the service or the disk notes a
// `Session` before it waits and checks it afterwards, so that a result arriving after a sign-out, a lock or a
// reset is dropped. The flags `busy`, `syncing`, `pauseSync`, `isRecording`, `refreshingAttendance` and
// `recovering` are the only guards against re-entry. Every failure the user must see ends in `handle`.
class DudidirStore : public QObject, public CaptureBookkeeping {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("platform/Camera.h")

    // The open workspace, as QML reads it. Without one the sign-in screen shows. The lists and the profile
    // signal only when a new workspace holds them changed: most changes touch one record of one list.
    Q_PROPERTY(bool hasWorkspace READ hasWorkspace NOTIFY workspaceChanged)
    Q_PROPERTY(bool rehearsal READ qmlRehearsal NOTIFY workspaceChanged)
    Q_PROPERTY(QVariant publicDisplay READ qmlPublicDisplay NOTIFY workspaceChanged)
    Q_PROPERTY(QVariant profile READ qmlProfile NOTIFY profileChanged)
    Q_PROPERTY(QVariant profileDraft READ qmlProfileDraft NOTIFY profileChanged)
    Q_PROPERTY(QVariantList productions READ qmlProductions NOTIFY productionsChanged)
    // Every session day of the workspace, of all productions, in stored order.
    Q_PROPERTY(QVariantList days READ qmlDays NOTIFY daysChanged)
    // Every evaluation saved on this device, of all productions, in saved order.
    Q_PROPERTY(QVariantList evaluations READ qmlEvaluations NOTIFY evaluationsChanged)

    // Published state. Optional texts read as null when absent.
    Q_PROPERTY(Screen::Page screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString productionId READ productionId WRITE setProductionId NOTIFY productionIdChanged)
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QVariant selectedPersonId READ qmlSelectedPersonId WRITE setQmlSelectedPersonId NOTIFY
                   selectedPersonIdChanged)
    Q_PROPERTY(QVariant selectedTakeId READ qmlSelectedTakeId WRITE setQmlSelectedTakeId NOTIFY
                   selectedTakeIdChanged)
    Q_PROPERTY(QStringList comparison READ qmlComparison WRITE setQmlComparison NOTIFY comparisonChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    Q_PROPERTY(bool pauseSync READ pauseSync WRITE setPauseSync NOTIFY pauseSyncChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QVariant error READ qmlError WRITE setQmlError NOTIFY errorChanged)
    Q_PROPERTY(QVariant challenge READ qmlChallenge NOTIFY challengeChanged)
    Q_PROPERTY(QVariant browserMethod READ qmlBrowserMethod NOTIFY browserMethodChanged)
    Q_PROPERTY(bool passkeyWaiting READ passkeyWaiting NOTIFY passkeyWaitingChanged)
    Q_PROPERTY(QVariant signInStatus READ qmlSignInStatus NOTIFY signInStatusChanged)
    Q_PROPERTY(bool showUpdates READ showUpdates WRITE setShowUpdates NOTIFY showUpdatesChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool includeRecordingSlates READ includeRecordingSlates WRITE setIncludeRecordingSlates NOTIFY
                   includeRecordingSlatesChanged)
    Q_PROPERTY(QString roomConnection READ roomConnection NOTIFY roomConnectionChanged)
    // The one camera of takes, for the recording page.
    Q_PROPERTY(Camera *camera READ qmlCamera CONSTANT)

    // Derived from the state above; each signals whenever its value may have changed: with a new workspace,
    // only when it did.
    Q_PROPERTY(QVariant production READ qmlProduction NOTIFY productionChanged)
    Q_PROPERTY(QVariant day READ qmlDay NOTIFY dayChanged)
    Q_PROPERTY(QVariantList people READ qmlPeople NOTIFY peopleChanged)
    Q_PROPERTY(QVariantList filteredPeople READ qmlFilteredPeople NOTIFY filteredPeopleChanged)
    Q_PROPERTY(QVariant person READ qmlPerson NOTIFY personChanged)
    Q_PROPERTY(QVariantList takes READ qmlTakes NOTIFY takesChanged)
    Q_PROPERTY(QVariant selectedTake READ qmlSelectedTake NOTIFY selectedTakeChanged)
    Q_PROPERTY(QVariantList operations READ qmlOperations NOTIFY operationsChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
    // The day, its people and the number of takes as C++ holds them, for logic functions that need only
    // what they add up to: QML passes the handles on without reading into them, and nothing is converted.
    Q_PROPERTY(QVariant dayRecord READ qmlDayRecord NOTIFY dayChanged)
    Q_PROPERTY(QVariant peopleRecords READ qmlPeopleRecords NOTIFY peopleChanged)
    Q_PROPERTY(int takeCount READ takeCount NOTIFY takesChanged)
    // The search result and the production's takes as C++ holds them, for lists of rows (KeyedListModel's
    // `records`) that make a row's map only when a view shows the row.
    Q_PROPERTY(QVariant filteredPeopleRecords READ qmlFilteredPeopleRecords NOTIFY filteredPeopleChanged)
    Q_PROPERTY(QVariant takeRecords READ qmlTakeRecords NOTIFY takesChanged)
    // Every session day and every evaluation saved on this device as C++ holds them, for logic functions that
    // work out a page's rows and counts without converting the workspace.
    Q_PROPERTY(QVariant daysRecords READ qmlDaysRecords NOTIFY daysChanged)
    Q_PROPERTY(QVariant evaluationRecords READ qmlEvaluationRecords NOTIFY evaluationsChanged)
    // The name the save dialog of the day report suggests.
    Q_PROPERTY(QString reportFileName READ reportFileName NOTIFY dateChanged)

    // The device owner's password dialog, open while leaving a public display asks for it.
    Q_PROPERTY(OwnerPasswordPrompt *ownerPrompt READ ownerPrompt CONSTANT)
    // The open and save dialogs of movie files, open while an import or an export asks for a file.
    Q_PROPERTY(MovieFilePanel *filePanel READ filePanel CONSTANT)

public:
    // What the store owns and tests replace. Anything left empty gets the real one.
    struct Dependencies {
        // Every service request goes through it.
        std::unique_ptr<HttpTransport> network;
        std::optional<DudidirAPI::Timeouts> timeouts;
        // Opens (and on first use creates) an owner's vault.
        std::function<Vault(const QString &owner)> openVault;
        // The camera that records takes: the machine's own camera and microphone unless a test brings one.
        std::unique_ptr<CaptureCamera> camera;
        // The camera the check-in scanner reads codes with; none means the machine's default camera.
        std::shared_ptr<ScannerCamera> scannerCamera;
        // Bytes free on the volume that holds a path; nothing when unknown; throws when it cannot be read.
        std::function<std::optional<qint64>(const QString &path)> freeSpace;
        std::unique_ptr<BrowserSignIn> browserSignIn;
        std::unique_ptr<NativePasskey> nativePasskey;
        bool appleSignInConfigured = AppleSignIn::isConfigured();
        // The device owner's proof that unlocks a public display; by default PAM, asking in `ownerPrompt`.
        std::unique_ptr<OwnerAuthentication> ownerAuthentication;
    };

    // Sets every default and, with `restoreSaved`, reopens the workspace of the owner signed in last.
    explicit DudidirStore(Dependencies dependencies, bool restoreSaved, QObject *parent = nullptr);
    ~DudidirStore() override;

    // The store the application made, for the QML engine; it stays owned by C++.
    static DudidirStore *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // --- published state ---
    const std::optional<Workspace> &workspace() const { return m_workspace; }
    bool hasWorkspace() const override { return m_workspace.has_value(); }
    Screen::Page screen() const { return m_screen; }
    const QString &productionId() const { return m_productionId; }
    const QString &date() const { return m_date; }
    const std::optional<QString> &selectedPersonId() const { return m_selectedPersonId; }
    const std::optional<QString> &selectedTakeId() const { return m_selectedTakeId; }
    const QSet<QString> &comparison() const { return m_comparison; }
    const QString &query() const { return m_query; }
    bool busy() const { return m_busy; }
    bool syncing() const { return m_syncing; }
    bool pauseSync() const { return m_pauseSync; }
    const QString &notice() const { return m_notice; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QJsonObject> &challenge() const { return m_challenge; }
    const std::optional<QString> &browserMethod() const { return m_browserMethod; }
    bool passkeyWaiting() const { return m_passkeyWaiting; }
    const std::optional<QString> &signInStatus() const { return m_signInStatus; }
    bool showUpdates() const { return m_showUpdates; }
    bool isRecording() const override { return m_isRecording; }
    bool includeRecordingSlates() const { return m_includeRecordingSlates; }
    const QString &roomConnection() const { return m_roomConnection; }

    // Publishes the workspace as it stands. Changes of an open workspace go through `change` instead, which
    // saves before it publishes.
    void setWorkspace(std::optional<Workspace> workspace);
    void setScreen(Screen::Page screen);
    void setProductionId(const QString &productionId);
    void setDate(const QString &date);
    void setSelectedPersonId(const std::optional<QString> &id);
    void setSelectedTakeId(const std::optional<QString> &id);
    void setComparison(const QSet<QString> &comparison);
    void setQuery(const QString &query);
    void setBusy(bool busy);
    void setSyncing(bool syncing);
    void setPauseSync(bool pauseSync);
    void setNotice(const QString &notice);
    void setError(const std::optional<QString> &error);
    void setChallenge(const std::optional<QJsonObject> &challenge);
    void setBrowserMethod(const std::optional<QString> &method);
    void setPasskeyWaiting(bool waiting);
    void setSignInStatus(const std::optional<QString> &status);
    void setShowUpdates(bool show);
    void setIsRecording(bool recording);
    void setIncludeRecordingSlates(bool include);
    void setRoomConnection(const QString &status);

    // --- plain state and what the store owns ---
    bool passkeyCancelled() const { return m_passkeyCancelled; }
    void setPasskeyCancelled(bool cancelled) { m_passkeyCancelled = cancelled; }
    DudidirAPI &api() { return *m_api; }
    CaptureCamera *camera() { return m_camera.get(); }
    // For each scan sheet's scanner; null for the machine's default camera.
    std::shared_ptr<ScannerCamera> scannerCamera() const { return m_scannerCamera; }
    // The camera as the recording page drives it; null when a test gave the store a camera of its own kind.
    Camera *qmlCamera() const;
    BrowserSignIn &browserSignIn() { return *m_browserSignIn; }
    NativePasskey &nativePasskey() { return *m_nativePasskey; }
    OwnerPasswordPrompt *ownerPrompt() { return &m_ownerPrompt; }
    MovieFilePanel *filePanel() { return &m_filePanel; }
    const std::optional<Vault> &vault() const { return m_vault; }
    const QStringList &playbackFiles() const { return m_playbackFiles; }
    QWindow *readerWindow() const { return m_readerWindow; }

    // --- derived values, worked out on every read ---
    std::optional<Production> production() const;
    std::optional<SessionDay> day() const;
    RecordList<Person> people() const;
    RecordList<Person> filteredPeople() const;
    std::optional<Person> person() const;
    RecordList<Take> takes() const;
    int takeCount() const;
    std::optional<Take> selectedTake() const;
    RecordList<Operation> operations() const;
    int pendingCount() const;

    // --- start-up, revocation and the error sink ---
    // Reopens the saved workspace of the active owner without the network; failures reach `handle`.
    void restore();
    // The reading half of restore(), which touches nothing of a store and may run on any thread: the program
    // reads the workspace this way while its own thread serves the loader of the window. Without `openVault`,
    // each owner's own vault.
    static SavedWorkspace readSaved(const std::function<Vault(const QString &owner)> &openVault = {});
    // readSaved on a thread of its own: how the program reads the workspace at its start.
    static std::future<SavedWorkspace> readSavedAside();
    // The other half: takes what readSaved found (a failure reaches `handle`).
    void reopen(SavedWorkspace saved);
    // What the alert says when the work opened from the generation before the damaged one, saved at
    // `savedAt`.
    static QString openedPreviousText(double savedAt);

    // Saves the open workspace again when its opening could not be saved (a full or read-only disk); nothing
    // otherwise, and a failure only leaves it for the next call. The window's loop calls it on every pass.
    void saveIfBehind();
    // Locks the workspace on this machine: marks the saved copy revoked, forgets the sign-in and closes it.
    Q_INVOKABLE void revokeAccess();
    // The one error sink: a refusal with status 401 or 403 locks the workspace first; then the alert shows
    // the error's sentence.
    void handle(std::exception_ptr error) override;

    // --- sign-in and sign-out ---
    QCoro::Task<> signIn(QString email, QString password, QString code);
    QCoro::Task<> signInWithBrowser(QString method);
    QCoro::Task<> signInWithPasskey();
    QCoro::Task<> signInWithApple();
    // Abandons a half-finished sign-in (a pending second factor); nothing while a sign-in runs.
    Q_INVOKABLE void restartSignIn();
    // Ends a waiting passkey prompt as cancelled (window closed, quit, or the screen's cancel).
    Q_INVOKABLE void cancelPasskeyPrompt();
    // Ends a waiting browser sign-in as cancelled.
    Q_INVOKABLE void cancelBrowserSignIn();
    // Closes the workspace on this machine and forgets the sign-in; the saved work stays in the vault.
    Q_INVOKABLE void signOut();

    // --- productions, dates and offline preparation ---
    Q_INVOKABLE void selectProduction(const QString &id);
    QCoro::Task<> loadDates();
    QCoro::Task<> prepareDay();

    // --- sync of the queue, retry and resolution ---
    // Delivers the pending operations one at a time (all but takes first, then takes; each oldest first),
    // saving each one's progress before and after its write. `attendanceOnly` sends only waiting room
    // actions and reports trouble through `roomConnection` instead of the alert. Never throws.
    QCoro::Task<> sync(bool attendanceOnly);
    // Puts an operation that needs attention back into the queue for the next pass.
    Q_INVOKABLE void retry(const QString &operationId);
    // The service's evaluations that an operation in attention may correspond to.
    QCoro::Task<QList<ResolutionChoice>> resolutionChoices(QString operationId);
    // Settles an operation in attention: matched to the service's item `serverId`, or, without one, sent
    // again as a separate item. Its own failures are thrown to the caller, not shown.
    QCoro::Task<> resolve(QString operationId, std::optional<QString> serverId);

    // --- the room ---
    // Applies a room action ("checkIn", "start", "done", "noShow", "signOut") to a person of the selected
    // day, saves it and starts one live-room tick; false when it failed (the failure has been shown).
    bool act(const QString &action, const Person &person);
    // Turns the favourite mark of a take of the selected production on or off. Local only.
    Q_INVOKABLE void favorite(const QString &takeId);
    // Sends waiting room actions, then reads the day's attendance from the service and merges it. Reports
    // only through `roomConnection` (and the alert for a lost sign-in). Never throws.
    QCoro::Task<> liveRoomTick();

    // --- files and windows ---
    // Removes plain leftovers from the vault folder: playback and document copies, slate work, interrupted
    // uploads and downloads. Never fails.
    void cleanPlaybackFiles();
    // The reader's window of the selected person: opened (or, when open, brought to the front) on the next
    // screen. Nothing happens without a workspace, a selected person, or a person the reader may see.
    Q_INVOKABLE void openReaderWindow();
    // Closes the reader's window, if any, and lets it go.
    Q_INVOKABLE void closeReaderWindow();
    Q_INVOKABLE void moveReaderToNextScreen();

    // --- recording ---
    // Starts a take of a person on the current day: the take, and the file in the vault to record it to. Its
    // receipt is saved before anything is recorded. Throws, and changes nothing, when no take may start now.
    std::pair<Take, QString> beginCapture(const Person &person, bool addSlates) override;
    // Takes a recorded file into the workspace: checked, framed by its slates, sealed, given a still, queued
    // for the service and saved; only then are its receipt and plain file removed. Every failure is reported
    // and leaves the recording where it was, for a later recovery.
    QCoro::Task<> finishCapture(Take take, QString path, bool recovered) override;
    // Finishes takes that an interrupted recording left behind, drops receipts whose recording is gone and
    // removes plain recordings of takes that are sealed and saved.
    QCoro::Task<> recoverCaptures();

    // --- plain copies for players and viewers ---
    // A take's recording or a saved script unsealed into a "playback-" file of the vault folder, listed in
    // `playbackFiles`. Throws DudidirError::changed, leaving nothing behind, when the sign-in changed
    // meanwhile.
    QCoro::Task<QString> playback(Take take);
    QCoro::Task<QString> document(SavedDocument saved, Person person);

    // --- takes across the vault's border ---
    // Brings a movie file that the user chooses in as a new take of `person`, through the same bookkeeping
    // as a camera recording (receipt, finishing, sealing, queueing) but without slates. Never throws: every
    // failure is reported, and a file that is no playable movie changes nothing.
    QCoro::Task<> importTake(Person person);
    // Saves a playable plain copy of a take of the selected production where the user chooses. Never throws;
    // the only lasting effects are the copy and the notice.
    QCoro::Task<> exportTake(Take take);
    // QML's calls: an import for the selected person, and an export of a take as QML holds it (a map of the
    // record; anything else is refused as outside the production).
    Q_INVOKABLE void startImportTake();
    Q_INVOKABLE void startExportTake(const QVariant &take);

    // QML starts the asynchronous operations without waiting for them.
    Q_INVOKABLE void startSignIn(const QString &email, const QString &password, const QString &code);
    Q_INVOKABLE void startSignInWithBrowser(const QString &method);
    Q_INVOKABLE void startSignInWithPasskey();
    Q_INVOKABLE void startSignInWithApple();
    Q_INVOKABLE void startLoadDates();
    Q_INVOKABLE void startPrepareDay();
    Q_INVOKABLE void startSync(bool attendanceOnly);
    Q_INVOKABLE void startLiveRoomTick();
    // The room action for the person of the selected day with that id.
    Q_INVOKABLE bool actOn(const QString &action, const QString &personId);
    // The resolve sheet's calls. The choices arrive with `resolutionChoicesRead`; a failure shows in the
    // alert.
    Q_INVOKABLE void startResolutionChoices(const QString &operationId);
    // `serverId` null or undefined sends the item again as a separate one.
    Q_INVOKABLE void startResolve(const QString &operationId, const QVariant &serverId);

    // --- profile, public display, rehearsal and the day report ---
    // Keeps the edited profile on this machine as a draft, then sends the changed fields to the service.
    QCoro::Task<> saveProfile(Profile edited);
    // QML's edited copy of `profile`: its editable texts over the profile as it stands.
    Q_INVOKABLE void startSaveProfile(const QVariantMap &edited);
    // Locks this machine into the lobby board ("lobby") or the self check-in kiosk ("kiosk").
    Q_INVOKABLE void startPublicDisplay(const QString &mode);
    // Asks for the device owner and, once they proved who they are, unlocks the display.
    QCoro::Task<> leavePublicDisplay();
    Q_INVOKABLE void startLeavePublicDisplay();
    // Opens the local rehearsal: fictional data in a vault of its own, never sent anywhere.
    Q_INVOKABLE void openRehearsal();
    QString reportFileName() const;
    // Writes the report of the current day to `path`, the place chosen in the save dialog.
    void exportReport(const QString &path);
    // The same for the save dialog's file address; anything but a local file writes nothing.
    Q_INVOKABLE void exportReport(const QUrl &file);

signals:
    // Every time the workspace is replaced, opened or closed.
    void workspaceChanged();
    void profileChanged();
    void productionsChanged();
    void daysChanged();
    void evaluationsChanged();
    void screenChanged();
    void productionIdChanged();
    void dateChanged();
    void selectedPersonIdChanged();
    void selectedTakeIdChanged();
    void comparisonChanged();
    void queryChanged();
    void busyChanged();
    void syncingChanged();
    void pauseSyncChanged();
    void noticeChanged();
    void errorChanged();
    void challengeChanged();
    void browserMethodChanged();
    void passkeyWaitingChanged();
    void signInStatusChanged();
    void showUpdatesChanged();
    void isRecordingChanged();
    void includeRecordingSlatesChanged();
    void roomConnectionChanged();

    void productionChanged();
    void dayChanged();
    void peopleChanged();
    void filteredPeopleChanged();
    void personChanged();
    void takesChanged();
    void selectedTakeChanged();
    void operationsChanged();
    void pendingCountChanged();

    // The service's candidates for an operation in attention, as maps with "id" and "createdAt".
    void resolutionChoicesRead(const QString &operationId, const QVariantList &choices);

private:
    // Keyring items of the sign-in: the refresh token and the id of the owner signed in last.
    static inline const QString refreshItem = QStringLiteral("refresh");
    static inline const QString activeOwnerItem = QStringLiteral("active-owner");

    // What an operation notes before it awaits. Afterwards, `gone()` means the store no longer exists and
    // nothing of it may be touched; `current()` that the service client was not reset meanwhile.
    class Session {
    public:
        bool gone() const { return !m_store || m_store->m_closing; }
        bool current() const { return !gone() && m_store->m_api->epoch() == m_epoch; }
        // Throws DudidirError::changed unless current().
        void check() const {
            if (!current())
                throw DudidirError::changed();
        }

    private:
        friend class DudidirStore;
        Session(const DudidirStore *store, int epoch)
            : m_store(store)
            , m_epoch(epoch) {}
        QPointer<const DudidirStore> m_store;
        int m_epoch;
    };
    Session session() const { return Session(this, m_api->epoch()); }

    // The one road of every change: a copy of the open workspace changed by `edit`, stamped, saved and only
    // then published; returns what `edit` returns. Throws DudidirError::expired without an open workspace and
    // vault. A throwing edit or a failed save leaves the published workspace as it was.
    template <class Edit> auto change(Edit edit) {
        if (!m_workspace || !m_vault)
            throw DudidirError::expired();
        Workspace copy = *m_workspace;
        if constexpr (std::is_void_v<std::invoke_result_t<Edit &, Workspace &>>) {
            edit(copy);
            commit(std::move(copy));
        } else {
            auto result = edit(copy);
            commit(std::move(copy));
            return result;
        }
    }
    // Stamps `changed` with the time, saves it in the open vault and publishes it. A save that is in place
    // but not confirmed on disk (UnconfirmedSave) publishes it all the same, since the next start reads it,
    // and then throws.
    void commit(Workspace changed);
    // Removes the plain recordings of takes the open workspace holds, but for those with a receipt in
    // `receipts` (still to be finished).
    void removeSealedCaptures(const Vault &vault, const QSet<QString> &receipts);
    // Sets `lastOpenedAt` to `now` and saves the whole workspace into `vault`.
    static void stampAndSave(Workspace &workspace, const Vault &vault, double now);

    // A refusal with status 401 or 403: the service no longer accepts this sign-in.
    static bool revokes(std::exception_ptr error);

    // Deletes the plain files that playback, slates, uploads and downloads leave in a vault folder when they
    // are cut off. Sealed files, receipts, captures and media folders stay.
    static void sweepLeftovers(const QString &folder);

    // Runs `work` from the event loop once the current operation has returned; nothing waits for it.
    void later(std::function<QCoro::Task<>()> work);

    // The steps of each way in, and what every sign-in does with their outcome: the failure reported, the
    // flags of a running sign-in cleared.
    QCoro::Task<> passwordSteps(QString email, QString password, QString code);
    QCoro::Task<> browserSteps(QString method);
    QCoro::Task<> passkeySteps();
    QCoro::Task<> appleSteps();
    QCoro::Task<> concludeSignIn(QCoro::Task<> steps);
    QCoro::Task<> completeSignIn(QJsonObject reply);
    void handleSignInError(std::exception_ptr error);
    QCoro::Task<> openSignedInWorkspace(QJsonObject reply);
    QCoro::Task<> refreshPortrait();
    // What follows every opening of a saved workspace.
    QCoro::Task<> recoverAndRefresh();
    // Unseals medium `id` of the open vault into a new "playback-" file ending in `extension` and lists it in
    // `playbackFiles`. When the client was reset meanwhile, or `stillOpen` no longer holds, the file goes and
    // DudidirError::changed is thrown.
    QCoro::Task<QString> unsealedCopy(QString id, QString extension, std::function<bool()> stillOpen);
    // beginCapture for a recording kept in a container of its own: the take's file ends in `extension`.
    std::pair<Take, QString> beginCapture(const Person &person, bool addSlates, const QString &extension);

    // The steps of a sync pass after its entry checks, and of one operation's turn.
    // syncSteps is true when the list ran out or was paused; false when the workspace went away or the client
    // was reset, so that nothing more could be delivered.
    QCoro::Task<bool> syncSteps(bool attendanceOnly, Session pass);
    // deliverOne is true when the operation failed and was marked so; it throws to end the pass.
    QCoro::Task<bool> deliverOne(QString operationId, bool attendanceOnly, Session pass);
    // The steps of a live-room tick after its entry checks.
    QCoro::Task<> roomSteps();
    // Whether room actions of the workspace's productions wait for delivery before the tick reads the room.
    bool roomActionsWait() const;

    // Stores a published value and signals it; false when it was already that value.
    template <class T> bool publish(T &field, const T &value, void (DudidirStore::*notify)());
    // The inputs of the derived values changed: they signal, and QML's copies are dropped.
    void derivedChanged(std::initializer_list<void (DudidirStore::*)()> notifiers);

    // Has QML's engine collect, shortly, the lists of workspaces that were replaced.
    void collectReplacedLists();

    // QML's view of the state, converted once per change.
    bool qmlRehearsal() const;
    QVariant qmlPublicDisplay() const;
    QVariant qmlProfile() const;
    QVariant qmlProfileDraft() const;
    QVariantList qmlProductions() const;
    QVariantList qmlDays() const;
    QVariantList qmlEvaluations() const;
    QVariant qmlSelectedPersonId() const;
    void setQmlSelectedPersonId(const QVariant &id);
    QVariant qmlSelectedTakeId() const;
    void setQmlSelectedTakeId(const QVariant &id);
    QStringList qmlComparison() const;
    void setQmlComparison(const QStringList &ids);
    QVariant qmlError() const;
    void setQmlError(const QVariant &error);
    QVariant qmlChallenge() const;
    QVariant qmlBrowserMethod() const;
    QVariant qmlSignInStatus() const;
    QVariant qmlProduction() const;
    QVariant qmlDay() const;
    QVariantList qmlPeople() const;
    QVariant qmlDayRecord() const;
    QVariant qmlPeopleRecords() const;
    QVariantList qmlFilteredPeople() const;
    QVariant qmlFilteredPeopleRecords() const;
    QVariant qmlTakeRecords() const;
    QVariant qmlDaysRecords() const;
    QVariant qmlEvaluationRecords() const;
    QVariant qmlPerson() const;
    QVariantList qmlTakes() const;
    QVariant qmlSelectedTake() const;
    QVariantList qmlOperations() const;
    template <class Make> QVariant cached(const char *key, Make make) const;

    std::optional<Workspace> m_workspace;
    Screen::Page m_screen = Screen::today;
    QString m_productionId;
    QString m_date;
    std::optional<QString> m_selectedPersonId;
    std::optional<QString> m_selectedTakeId;
    QSet<QString> m_comparison;
    QString m_query;
    bool m_busy = false;
    bool m_syncing = false;
    bool m_pauseSync = false;
    QString m_notice;
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_challenge;
    std::optional<QString> m_browserMethod;
    bool m_passkeyWaiting = false;
    std::optional<QString> m_signInStatus;
    bool m_showUpdates = false;
    bool m_passkeyCancelled = false;
    bool m_isRecording = false;
    bool m_includeRecordingSlates = true;
    QString m_roomConnection = QStringLiteral("Saved session");
    bool m_refreshingAttendance = false;
    bool m_recovering = false;
    // The open workspace is newer than its saved copy: its opening could not be saved.
    bool m_behindDisk = false;

    std::unique_ptr<HttpTransport> m_network;
    std::unique_ptr<DudidirAPI> m_api;
    std::unique_ptr<CaptureCamera> m_camera;
    std::shared_ptr<ScannerCamera> m_scannerCamera;
    std::unique_ptr<BrowserSignIn> m_browserSignIn;
    AppleSignIn m_appleSignIn;
    bool m_appleSignInConfigured;
    std::unique_ptr<NativePasskey> m_nativePasskey;
    // Declared before the authentication, which asks through it.
    OwnerPasswordPrompt m_ownerPrompt;
    MovieFilePanel m_filePanel;
    std::unique_ptr<OwnerAuthentication> m_ownerAuthentication;
    std::function<Vault(const QString &owner)> m_openVault;
    std::function<std::optional<qint64>(const QString &path)> m_freeSpace;
    std::optional<Vault> m_vault;
    QStringList m_playbackFiles;
    QPointer<QWindow> m_readerWindow;

    // Set when destruction begins: work that resumes from then on touches nothing.
    bool m_closing = false;
    // QML holds on to the lists it was handed (the people of the day before each check-in) until its engine
    // collects garbage, which it does by the size of its own heap, not by what the lists hold.
    QTimer m_collector;
    mutable QHash<QByteArray, QVariant> m_qmlCache;
    // The search field's people, prepared for the next letter typed.
    mutable PeopleSearch m_search;
    // The counts of waiting operations and of the production's takes, read after every change.
    mutable RecordCount<Operation> m_pendingCount;
    mutable RecordCount<Take> m_takeCount;
    // The room actions waiting for the live room's next pass, by production.
    mutable RecordTally<Operation, std::pair<bool, QString>> m_roomActionsWaiting;
    // The shown day's places by id, kept from one live room merge to the next.
    std::shared_ptr<const RosterPlaces> m_rosterPlaces;
};
