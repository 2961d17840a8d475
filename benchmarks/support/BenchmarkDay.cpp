/*
 * Builds a workspace of any size and saves it with its keyring file, so that a separate process
 * can open it. Names, roles, states and takes are computed from an index, without randomness, so a
 * caller can work out who is at a given position without reading the workspace back. Only the
 * day's date and the timestamps taken from the clock differ between runs.
 */
#include "BenchmarkDay.h"

#include "Clock.h"
#include "FileSecrets.h"
#include "Secrets.h"
#include "Vault.h"
#include "Workspace.h"

#include <algorithm>
#include <memory>

namespace {

const QStringList firstNames{
    QStringLiteral("Ava"),    QStringLiteral("Noah"),   QStringLiteral("Maya"),  QStringLiteral("Liam"),
    QStringLiteral("Zara"),   QStringLiteral("Ezra"),   QStringLiteral("Iris"),  QStringLiteral("Jonah"),
    QStringLiteral("Priya"),  QStringLiteral("Mateo"),  QStringLiteral("Nina"),  QStringLiteral("Tobias"),
    QStringLiteral("Leila"),  QStringLiteral("Oscar"),  QStringLiteral("Sofia"), QStringLiteral("Kofi"),
    QStringLiteral("Hannah"), QStringLiteral("Ravi"),   QStringLiteral("Elena"), QStringLiteral("Felix"),
    QStringLiteral("Amara"),  QStringLiteral("Declan"), QStringLiteral("Yuki"),  QStringLiteral("Lucia"),
};
const QStringList lastNames{
    QStringLiteral("Okafor"),    QStringLiteral("Lindqvist"), QStringLiteral("Moreau"),
    QStringLiteral("Haddad"),    QStringLiteral("Brennan"),   QStringLiteral("Takeda"),
    QStringLiteral("Novak"),     QStringLiteral("Castillo"),  QStringLiteral("Achebe"),
    QStringLiteral("Petrov"),    QStringLiteral("Quinn"),     QStringLiteral("Silva"),
    QStringLiteral("Whitfield"), QStringLiteral("Mensah"),    QStringLiteral("Varga"),
    QStringLiteral("Dubois"),    QStringLiteral("Kowalski"),  QStringLiteral("Farrow"),
    QStringLiteral("Iyer"),      QStringLiteral("Lund"),      QStringLiteral("Abernathy"),
    QStringLiteral("Rossi"),     QStringLiteral("Nakamura"),  QStringLiteral("Ortega"),
    QStringLiteral("Hale"),      QStringLiteral("Sorensen"),  QStringLiteral("Adeyemi"),
    QStringLiteral("Byrne"),     QStringLiteral("Costa"),     QStringLiteral("Eriksen"),
    QStringLiteral("Gallagher"), QStringLiteral("Joshi"),
};
const QStringList roles{
    QStringLiteral("Lead"),       QStringLiteral("Understudy"),  QStringLiteral("Ensemble"),
    QStringLiteral("Narrator"),   QStringLiteral("The Captain"), QStringLiteral("The Widow"),
    QStringLiteral("Young Wren"), QStringLiteral("Old Wren"),    QStringLiteral("Ferryman"),
    QStringLiteral("Chorus"),     QStringLiteral("Innkeeper"),   QStringLiteral("Stranger"),
};

// Repeats every 24 people, the length of the list.
QString firstName(int index) {
    return firstNames.at(index % firstNames.size());
}

// Steps through the 32 last names by 7, plus one for each full round of first names. Person 25
// gets (1 + 175) % 32 = 16, so Noah Kowalski. From one holder of a first name to the next the last
// name moves by 169 % 32 = 9, which shares no factor with 32, so 768 people pass before a full
// name repeats. Larger rosters do contain namesakes; tell people apart by id.
QString lastName(int index) {
    return lastNames.at((index / firstNames.size() + index * 7) % lastNames.size());
}

} // namespace

// True for the seven in ten people whom leave() gives neither a check-in nor a check-out time: 12
// is scheduled, 13 is not. The digits 3, 5 and 7 must stay in step with the switch there.
bool BenchmarkDay::scheduled(int index) {
    return index % 10 != 3 && index % 10 != 5 && index % 10 != 7;
}

QString BenchmarkDay::personId(int index) {
    return QStringLiteral("a-%1").arg(index);
}

QString BenchmarkDay::personName(int index) {
    return firstName(index) + QLatin1Char(' ') + lastName(index);
}

// Changes the whole process: XDG_DATA_HOME and the keyring backend stay as set here after it
// returns, until a further call replaces them.
QString BenchmarkDay::leave(const QString &dataFolder, int people, int takes, int accepted) {
    qputenv("XDG_DATA_HOME", dataFolder.toLocal8Bit());
    // Kept in a local pointer as well, because its contents are written to a file at the end.
    auto secrets = std::make_shared<FileSecrets>();
    Secrets::setBackend(secrets);
    const double now = Clock::now();
    Workspace workspace(owner, false, now);
    workspace.productions.append(Production(productionId, QStringLiteral("The Long Winter"),
                                            QStringLiteral("Northlight Theatre"), true));
    const QString date = Workspace::dateKey(now);
    RecordList<Person> roster;
    roster.reserve(people);
    for (int i = 0; i < people; ++i) {
        Person person(personId(i), firstName(i), lastName(i), roles.at(i % roles.size()));
        person.location = QStringLiteral("Studio B");
        // One person a minute, from 09:00 to 17:59, then round again: person 125 gets 11:05, and
        // person 540 is back at 09:00.
        person.scheduledTime = QStringLiteral("2026-03-04T%1:%2:00Z")
                                   .arg(9 + (i / 60) % 9, 2, 10, QLatin1Char('0'))
                                   .arg(i % 60, 2, 10, QLatin1Char('0'));
        person.bio = QStringLiteral("Trained at the city conservatory; recent work in repertory and touring "
                                    "productions.");
        // By last digit, 3 and 7 have checked in, 5 has also checked out and is completed, and the
        // rest keep what the constructor gave them.
        switch (i % 10) {
        case 3:
        case 7:
            person.checkinTime = QStringLiteral("2026-03-04T08:55:00Z");
            break;
        case 5:
            person.checkinTime = QStringLiteral("2026-03-04T08:40:00Z");
            person.checkoutTime = QStringLiteral("2026-03-04T09:20:00Z");
            person.status = QStringLiteral("COMPLETED");
            break;
        default:
            break;
        }
        roster.append(person);
    }
    workspace.days.append(SessionDay(productionId, date, roster, now, people));
    for (int i = 0; i < takes; ++i) {
        // The index fills the last group, padded to 12 digits, so ids are unique and shaped like
        // UUIDs; take 7 ends in 000000000007.
        const QString id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        // Every third person has a take, wrapping at the end of the roster: among 10 people, take
        // 4 belongs to person 2. With 1,000 people and 300 takes nobody has two. The max keeps the
        // modulus from being zero for an empty roster.
        const int talent = (i * 3) % std::max(people, 1);
        workspace.takes.append(Take(id, productionId, personId(talent), personName(talent),
                                    roles.at(talent % roles.size()), 1, 42.5,
                                    QStringLiteral("dudidir-%1.mov").arg(id), id));
    }
    // Deliveries already accepted, handed round the roster in order; operations 0, 3, 6 and so on
    // are starts, the others check-ins.
    for (int i = 0; i < accepted; ++i) {
        Operation done(owner, productionId, personId(i % std::max(people, 1)),
                       i % 3 == 0 ? QStringLiteral("start") : QStringLiteral("checkIn"), QString());
        // Timestamps rise by 0.5 from 7200 before now, so they stay in the past for up to 14,400
        // operations.
        done.createdAt = now - 7200 + i * 0.5;
        done.state = Delivery::accepted;
        done.attempts = 1;
        done.autoSync = true;
        done.message = QStringLiteral("Accepted by ORV");
        workspace.operations.append(done);
    }
    Vault(owner).save(workspace);
    // Names the owner whose workspace was just saved, in the same keyring.
    Secrets::write(owner.toUtf8(), QStringLiteral("active-owner"));
    const QString secretsFile = dataFolder + QStringLiteral("/keyring");
    // Must come last: the file holds only what the keyring contains at this moment, and an item
    // written later would be absent from the process that loads it.
    secrets->save(secretsFile);
    return secretsFile;
}
