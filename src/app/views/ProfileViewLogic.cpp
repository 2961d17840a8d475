/*
 * Backs the profile form: its field lists, the profile it opens with, and the texts around it. The
 * form's values travel as a map under the keys listed in fields; openingDraft and resetDraft
 * produce such a map through opening, and initials and name read the edited map back. No edits are
 * kept here, so the caller holds the draft and passes it in each time.
 */
#include "ProfileViewLogic.h"

#include "DudidirEnvironment.h"
#include "RecordVariant.h"

#include <QTextBoundaryFinder>

namespace {

QString firstCharacter(const QString &text) {
    if (text.isEmpty())
        return {};
    // Cuts at a grapheme boundary, so a letter with a combining accent, or a character made of two
    // UTF-16 units, stays whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // Without a usable boundary one UTF-16 unit is taken.
    return text.left(end > 0 ? end : 1);
}

// The names of the form's profile map.
Profile named(const QVariantMap &map) {
    // Only the two names are filled in; the other fields keep their defaults, so the result serves
    // to compose a name and not to be saved.
    Profile profile;
    profile.firstName = map.value(QStringLiteral("firstName")).toString();
    profile.lastName = map.value(QStringLiteral("lastName")).toString();
    return profile;
}

} // namespace

const QList<ProfileViewLogic::Field> &ProfileViewLogic::fields(const QString &section) {
    // The lists are static because fields returns a reference, which must stay valid after the
    // call. Their keys have to match the names used in the profile map, as initials and named read
    // "firstName" and "lastName" from it.
    static const QList<Field> personal{
        {QStringLiteral("First name"), QStringLiteral("firstName")},
        {QStringLiteral("Last name"), QStringLiteral("lastName")},
        {QStringLiteral("Phone"), QStringLiteral("phone")},
        {QStringLiteral("Alternate phone"), QStringLiteral("alternatePhone")},
        {QStringLiteral("Position"), QStringLiteral("position")},
        {QStringLiteral("Department"), QStringLiteral("department")},
    };
    static const QList<Field> emergency{
        {QStringLiteral("Full name"), QStringLiteral("emergencyContactName")},
        {QStringLiteral("Relationship"), QStringLiteral("emergencyContactRelation")},
        {QStringLiteral("Phone"), QStringLiteral("emergencyContactPhone")},
        {QStringLiteral("Email"), QStringLiteral("emergencyContactEmail")},
    };
    static const QList<Field> none;
    if (section == QLatin1String("personal"))
        return personal;
    if (section == QLatin1String("emergency"))
        return emergency;
    // An unknown section gets the empty list, so formFields returns no fields for it.
    return none;
}

Profile ProfileViewLogic::opening(const std::optional<Profile> &draft, const std::optional<Profile> &saved) {
    // The draft wins as a whole: a field left empty in it is not filled from the saved profile.
    if (draft)
        return *draft;
    if (saved)
        return *saved;
    return Profile();
}

QString ProfileViewLogic::initials(const QString &firstName, const QString &lastName) {
    // An empty name adds nothing, so a first name alone gives one character.
    return firstCharacter(firstName) + firstCharacter(lastName);
}

QVariantList ProfileViewLogic::formFields(const QString &section) const {
    QVariantList out;
    for (const Field &field : fields(section))
        out.append(QVariantMap{{QStringLiteral("label"), field.label}, {QStringLiteral("key"), field.key}});
    return out;
}

QVariantMap ProfileViewLogic::openingDraft(const QVariant &draft, const QVariant &saved) const {
    return RecordVariant::map(
        opening(RecordVariant::record<Profile>(draft), RecordVariant::record<Profile>(saved)));
}

QVariantMap ProfileViewLogic::resetDraft(const QVariant &saved) const {
    // Passing no draft makes opening fall to the saved profile, or to a blank one.
    return RecordVariant::map(opening(std::nullopt, RecordVariant::record<Profile>(saved)));
}

QString ProfileViewLogic::initials(const QVariantMap &draft) const {
    return initials(draft.value(QStringLiteral("firstName")).toString(),
                    draft.value(QStringLiteral("lastName")).toString());
}

QString ProfileViewLogic::name(const QVariantMap &draft) const {
    return named(draft).name();
}

QString ProfileViewLogic::badge(bool rehearsal) const {
    return rehearsal ? QStringLiteral("Local rehearsal") : DudidirEnvironment::label;
}

QString ProfileViewLogic::status(bool hasDraft) const {
    return hasDraft ? QStringLiteral("Draft saved locally \u00B7 not yet accepted by ORV")
                    : QStringLiteral("Only changed fields are sent.");
}

bool ProfileViewLogic::signOutEnabled(bool isRecording, bool busy, bool syncing) const {
    return !isRecording && !busy && !syncing;
}
