/*
 * Runs a table of cases against real QML pages, holding each page's list model to the exact
 * signals it sends its views when the workspace changes. A case names a screen, a model, a
 * preparation, a change, the expected signal lines and a look at the page afterwards; the test
 * function takes these in that order. The cases share one starting workspace, built anew for each
 * run, so none depends on what another did. The recorder is attached only after the preparation
 * has settled, so what it holds comes from the change alone.
 */
#include "QmlPage.h"
#include "StoreHarness.h"
#include "WorkspaceFixture.h"
#include "store/KeyedListModel.h"

#include <QQuickItem>
#include <QTest>

#include <functional>

namespace {

using WorkspaceFixture::personOf;

const QString production = WorkspaceFixture::production;

// The name is built from the audition id, so audition "a-room" gives "First a-room Last"; the
// labels expected further down, such as "First a-room Last · Take 1", rest on this form.
Take take(const QString &id, const QString &audition, int number, bool favorite = false) {
    Take made(id, production, audition, QStringLiteral("First ") + audition + QStringLiteral(" Last"),
              QStringLiteral("Role"), number, 42, {}, {});
    made.favorite = favorite;
    return made;
}

// The fixture's day, with a later day of the production not yet prepared, a shortlisting evaluation of the
// person still scheduled, and three takes of the person in the room, the last a favourite.
Workspace day() {
    Workspace workspace = WorkspaceFixture::workspace();
    // Appended at the end because the case that prepares a later day reaches it through
    // days.last().
    workspace.days.append(SessionDay(production, QStringLiteral("2026-03-10"), {}, std::nullopt, 12));
    workspace.evaluations = {Evaluation("e-1", production, "a-scheduled", 5, "", "Consider", {})};
    // Replaces whatever takes the fixture had. With t-3 a favourite from the start, making t-1 one
    // adds a row to a list that is already filled.
    workspace.takes = {take("t-1", "a-room", 1), take("t-2", "a-room", 2), take("t-3", "a-room", 3, true)};
    return workspace;
}

// What a list's model told its views, a line per row: "changed", "inserted" or "removed" and the row's key;
// "moved" and "reset" for the whole list.
class Heard : public QObject {
public:
    // The model has to be filled and settled before this is constructed: nothing it said earlier
    // is recorded.
    explicit Heard(KeyedListModel *model) {
        // Reads the key from the model at the moment of the signal, so it gives the right answer
        // only while the row exists there.
        const auto key = [model](int row) {
            return model->data(model->index(row), KeyedListModel::KeyRole).toString();
        };
        // Both ends are included, as in Qt's row signals: rows 2 to 4 give three lines. The
        // connections below keep copies of this lambda, which holds its own copy of `key`, so
        // neither depends on the constructor's locals.
        const auto each = [this, key](const QString &what, int first, int last) {
            for (int row = first; row <= last; ++row)
                lines.append(what + u' ' + key(row));
        };
        // The roles named by the signal are not looked at: a change of any role counts as a change
        // of the row.
        connect(model, &QAbstractItemModel::dataChanged, this,
                [each](const QModelIndex &from, const QModelIndex &to) {
                    each(QStringLiteral("changed"), from.row(), to.row());
                });
        // Sent once the rows are in the model, so their keys can already be read.
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [each](const QModelIndex &, int first, int last) {
                    each(QStringLiteral("inserted"), first, last);
                });
        // Listens to the announcement, not to rowsRemoved: by then the rows are gone and their
        // keys could no longer be read.
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [each](const QModelIndex &, int first, int last) {
                    each(QStringLiteral("removed"), first, last);
                });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this] { lines.append(QStringLiteral("moved")); });
        // No case expects this line, so a model that resets itself fails whichever case it happens
        // in, even if the page ends up looking right.
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { lines.append(QStringLiteral("reset")); });
    }

    // In the order the signals came; the comparison with a case's `heard` is sensitive to that
    // order.
    QStringList lines;
};

// Asks the picker itself for the text of an entry, without opening it. A missing picker or a
// failed call gives a text that matches no expected label, so the case fails with a readable
// message.
QString textAt(QQuickItem *picker, int index) {
    QString text;
    if (!picker ||
        !QMetaObject::invokeMethod(picker, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, index)))
        return QStringLiteral("(no picker)");
    return text;
}

// One change of the workspace while a page is open: the list it is seen in, what that list tells its views,
// and what the page then shows.
struct Case {
    // Used as the name of the test's data row.
    const char *name;
    Screen::Page screen;
    // The list's model, by its object name.
    QString list;
    // Done on the open page before the change (a search typed, a person chosen).
    std::function<bool(DudidirStore &, QmlPage &)> before;
    // The change: the store's own action, a workspace the live room brings, or a click on the page.
    std::function<void(DudidirStore &, QmlPage &)> change;
    // The full list of lines expected, in order. Empty means that the list must stay silent, not
    // that its signals don't matter.
    QStringList heard;
    // What the page shows afterwards: empty when as expected, else what it shows instead.
    std::function<QString(DudidirStore &, QmlPage &)> shown;
};

// For cases that start from the page as it loads; true lets the test go on.
bool nothing(DudidirStore &, QmlPage &) {
    return true;
}

// Stops the run when the store refuses: a check-in that did not happen would leave the lists
// silent, which is just what some cases expect.
void checkIn(DudidirStore &store, const QString &id) {
    if (!store.actOn(QStringLiteral("checkIn"), id))
        qFatal("%s was not checked in", qPrintable(id));
}

void checkInScheduled(DudidirStore &store, QmlPage &) {
    checkIn(store, "a-scheduled");
}

// The session room's reminder sheet, open on its talent.
bool openReminders(DudidirStore &, QmlPage &page) {
    // The row has to be there before the change, as the cases using this expect it to be removed
    // or changed. A false result fails the test before anything is recorded.
    return page.click(page.find("remindTalent")) && page.settle() && page.find("remind-a-scheduled");
}

// The workspace as the live room brings it, changed by `edit`.
void brought(DudidirStore &store, const std::function<void(Workspace &)> &edit) {
    // Edits a copy and hands it over whole, so the store is not told which part differs. The store
    // must already hold a workspace.
    Workspace changed = *store.workspace();
    edit(changed);
    store.setWorkspace(std::move(changed));
}

// Empty when the item named shows `text`.
QString showing(QmlPage &page, const QString &name, const QString &text) {
    // Being empty on a match lets callers join several checks with +, so that the result is empty
    // only if all of them hold.
    const QString shown = page.find(name) ? QmlPage::text(page.find(name)) : QStringLiteral("(nothing)");
    return shown == text ? QString() : name + QStringLiteral(" shows ") + shown;
}

// Built once and kept for the whole run, so references to a case stay valid while it is tested.
const QList<Case> &cases() {
    static const QList<Case> all{
        {"sessions: a later day prepared",
         Screen::sessions,
         "scheduleRows",
         nothing,
         [](DudidirStore &store, QmlPage &) {
             brought(store, [](Workspace &workspace) {
                 // The day already has its row in the list, which is why preparing it is heard as
                 // "changed" and not as "inserted".
                 SessionDay &later = workspace.days.last();
                 later.people = {WorkspaceFixture::person(QStringLiteral("b-1"))};
                 later.preparedAt = WorkspaceFixture::now;
             });
         },
         {"changed p-1:2026-03-10"},
         [](DudidirStore &, QmlPage &page) {
             return showing(page, "openDay-p-1:2026-03-10", "Open session") +
                    showing(page, "dayCount-p-1:2026-03-10", "1 talent");
         }},
        {"sessions: a check-in",
         Screen::sessions,
         "scheduleRows",
         nothing,
         checkInScheduled,
         {},
         [](DudidirStore &, QmlPage &page) { return showing(page, "dayCount-p-1:2026-03-04", "6 talent"); }},
        {"self check-in: a person found checks in",
         Screen::kiosk,
         "resultRows",
         [](DudidirStore &, QmlPage &page) {
             QQuickItem *field = page.find("nameSearch");
             if (!field)
                 return false;
             // The keys below are sent to the window, which passes them to the item with focus.
             field->forceActiveFocus();
             // The start shared by names of the form "First a-scheduled Last", so the search finds
             // the person by name.
             for (const char c : QByteArray("First a-"))
                 QTest::keyClick(page.window(), c);
             // The person must be among the results first, or there would be no row for the
             // check-in to remove.
             return page.settle() && page.find("result-a-scheduled");
         },
         checkInScheduled,
         {"removed a-scheduled"},
         [](DudidirStore &, QmlPage &page) {
             // Finding nothing is the success here.
             return page.find("result-a-scheduled") ? QStringLiteral("still offered") : QString();
         }},
        {"reminders: a check-in leaves the talent to remind",
         Screen::roster,
         "candidateRows",
         openReminders,
         checkInScheduled,
         {"removed a-scheduled"},
         [](DudidirStore &, QmlPage &page) {
             return page.find("remind-a-scheduled") ? QStringLiteral("still offered") : QString();
         }},
        {"reminders: a person left out",
         Screen::roster,
         "candidateRows",
         openReminders,
         [](DudidirStore &, QmlPage &page) { page.click(page.find("remind-a-scheduled")); },
         {"changed a-scheduled"},
         [](DudidirStore &, QmlPage &page) {
             return page.find("remind-a-scheduled")->property("checked").toBool()
                        ? QStringLiteral("not chosen")
                        : QString();
         }},
        {"lobby: a check-in joins the waiting",
         Screen::lobby,
         "checkedInRows",
         nothing,
         checkInScheduled,
         {"inserted a-scheduled"},
         [](DudidirStore &store, QmlPage &page) {
             // The expected name is read from the store after the change, not written out.
             return showing(page, "lobby-a-scheduled",
                            personOf(*store.workspace(), "a-scheduled").publicName());
         }},
        {"lobby: a check-in leaves the room as it is",
         Screen::lobby,
         "inTheRoomRows",
         nothing,
         checkInScheduled,
         {},
         [](DudidirStore &store, QmlPage &page) {
             return showing(page, "lobby-a-room", personOf(*store.workspace(), "a-room").publicName());
         }},
        {"reports: a check-in moves one from a line to the next",
         Screen::reports,
         "arrivalRows",
         nothing,
         checkInScheduled,
         {"changed Scheduled", "changed Checked in"},
         [](DudidirStore &, QmlPage &page) {
             // The person checked in leaves the first line, where 1 remains, and joins the second,
             // making 2. Both rows stay in place, so two changes are heard and no move.
             return showing(page, "arrivalCount-Scheduled", "1") +
                    showing(page, "arrivalCount-Checked in", "2");
         }},
        {"reports: a check-in leaves the roles as they are",
         Screen::reports,
         "roleRows",
         nothing,
         checkInScheduled,
         {},
         [](DudidirStore &, QmlPage &page) { return showing(page, "roleCount-0", "6 talent"); }},
        {"selects: a shortlisted person checks in",
         Screen::selects,
         "shortlistRows",
         nothing,
         checkInScheduled,
         {"changed a-scheduled"},
         [](DudidirStore &, QmlPage &page) { return showing(page, "arrival-a-scheduled", "Checked in"); }},
        {"selects: a take made a favourite",
         Screen::selects,
         "favoriteRows",
         nothing,
         [](DudidirStore &store, QmlPage &) { store.favorite("t-1"); },
         {"inserted t-1"},
         [](DudidirStore &, QmlPage &page) {
             return showing(page, "favoriteLabel-t-1", "First a-room Last \u00B7 Take 1");
         }},
        {"script: the chosen person renamed",
         Screen::script,
         "talentChoices",
         [](DudidirStore &store, QmlPage &page) {
             // Chosen beforehand so that the rename touches the very entry the closed picker
             // displays.
             store.setSelectedPersonId(QStringLiteral("a-waiting"));
             return page.settle();
         },
         [](DudidirStore &store, QmlPage &) {
             brought(store,
                     [](Workspace &workspace) { personOf(workspace, "a-waiting").firstName = "Renata"; });
         },
         {"changed a-waiting"},
         [](DudidirStore &, QmlPage &page) {
             // The text of the closed picker, which has to follow the renamed row without a new
             // choice being made.
             const QString shown = page.find("talentPicker")->property("displayText").toString();
             return shown == "Renata Last \u00B7 Role" ? QString() : shown;
         }},
        {"script: a check-in leaves the picker as it is",
         Screen::script,
         "talentChoices",
         nothing,
         checkInScheduled,
         {},
         [](DudidirStore &, QmlPage &page) {
             const QString shown = textAt(page.find("talentPicker"), 1);
             return shown == "First a-scheduled Last \u00B7 Role" ? QString() : shown;
         }},
        {"compare: a take made a favourite",
         Screen::compare,
         "leftChoices",
         nothing,
         [](DudidirStore &store, QmlPage &) { store.favorite("t-1"); },
         {},
         [](DudidirStore &, QmlPage &page) {
             // The label is the same for a favourite as for other takes, and the list is expected
             // to say nothing.
             const QString shown = textAt(page.find("leftPicker"), 1);
             return shown == "First a-room Last \u00B7 Take 1" ? QString() : shown;
         }},
        {"compare: a take recorded",
         Screen::compare,
         "leftChoices",
         nothing,
         [](DudidirStore &store, QmlPage &) {
             brought(store, [](Workspace &workspace) { workspace.takes.append(take("t-4", "a-done", 1)); });
         },
         {"inserted t-4"},
         [](DudidirStore &, QmlPage &page) {
             const QString shown = textAt(page.find("leftPicker"), 3);
             return shown == "First a-done Last \u00B7 Take 1" ? QString() : shown;
         }},
    };
    return all;
}

} // namespace

// Every list of the pages that follow the day changes by the row: one change of the workspace while the page
// is open tells the list's views of the rows it touched, and of no other, never starting the list afresh, and
// the page shows the change.
class TstAppPageLists : public QObject {
    Q_OBJECT

private slots:
    void oneChangeTouchesItsRows_data() {
        QTest::addColumn<int>("at");
        // The data row carries only the index, which spares registering Case, with its functions,
        // as a meta type.
        for (qsizetype at = 0; at < cases().size(); ++at)
            QTest::newRow(cases().at(at).name) << int(at);
    }

    void oneChangeTouchesItsRows() {
        QFETCH(int, at);
        const Case &tested = cases().at(at);
        // Declared ahead of the store and the page, so it is in place before they start and,
        // locals being destroyed in reverse, outlasts them.
        WorkspaceFixture::FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(day());
        store.setScreen(tested.screen);
        QmlPage page;
        QVERIFY(page.load(QStringLiteral("ScreenView")));
        QVERIFY(tested.before(store, page));
        // Lets loading and preparation finish first, so that their signals are not taken for those
        // of the change.
        QVERIFY(page.settle());

        // Null if no object has that name or if it is of another type; the check below then names
        // the list.
        auto *list = page.root()->findChild<KeyedListModel *>(tested.list);
        QVERIFY2(list, qPrintable(tested.list));
        Heard heard(list);
        tested.change(store, page);
        // Gives delayed updates time to arrive, both the expected signals and any surplus ones,
        // before they are compared.
        QVERIFY(page.settle());
        QCOMPARE(heard.lines, tested.heard);
        // Compared with an empty string, so that a failure prints what the page showed instead.
        QCOMPARE(tested.shown(store, page), QString());
    }
};

QTEST_MAIN(TstAppPageLists)
#include "tst_app_page_lists.moc"
