/*
 * Checks an edited profile and works out which fields differ from the earlier one. A single table
 * pairs each editable key with its member, and both the key list and the comparison walk it, so
 * the two cannot drift apart. Email and photo are in the JSON table but not in that one, so an
 * edit to them is never reported.
 */
#include "Profile.h"

#include "DudidirError.h"
#include "Text.h"

#include <QRegularExpression>

namespace {
using TextMember = QString Profile::*;

// Pairs the key used in the result of changes() with the member it stands for, so one loop can
// read the same field from two profiles.
struct EditableField {
    QString key;
    TextMember member;
};

const QList<EditableField> &editableFields() {
    static const QList<EditableField> fields{
        {QStringLiteral("firstName"), &Profile::firstName},
        {QStringLiteral("lastName"), &Profile::lastName},
        {QStringLiteral("phone"), &Profile::phone},
        {QStringLiteral("alternatePhone"), &Profile::alternatePhone},
        {QStringLiteral("department"), &Profile::department},
        {QStringLiteral("position"), &Profile::position},
        {QStringLiteral("emergencyContactName"), &Profile::emergencyContactName},
        {QStringLiteral("emergencyContactPhone"), &Profile::emergencyContactPhone},
        {QStringLiteral("emergencyContactEmail"), &Profile::emergencyContactEmail},
        {QStringLiteral("emergencyContactRelation"), &Profile::emergencyContactRelation},
    };
    return fields;
}

// A name must keep a visible character once every kind of white space is gone: a name of line breaks alone
// would otherwise be sent as empty text and clear the very name this check protects.
bool isBlankName(const QString &name) {
    return name.trimmed().isEmpty();
}
} // namespace

QString Profile::name() const {
    return Text::trimHorizontalSpace(firstName + u' ' + lastName);
}

const QStringList &Profile::editableKeys() {
    static const QStringList keys = [] {
        QStringList list;
        for (const EditableField &field : editableFields())
            list.append(field.key);
        return list;
    }();
    return keys;
}

QMap<QString, QString> Profile::changes(const Profile &previous) const {
    // Runs before the loop, so a blank name is reported ahead of any other problem.
    if (isBlankName(firstName) || isBlankName(lastName))
        throw DudidirError::invalid(QStringLiteral("Enter your first and last name."));

    // Anchored to the whole value: an optional plus, then 7 to 25 digits, spaces, parentheses,
    // dots or hyphens. Six digits alone fail.
    static const QRegularExpression phonePattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\+?[0-9 ().-]{7,25}")));
    // The Unicode option makes \s cover white space beyond ASCII, so such a space inside an
    // address is refused too.
    static const QRegularExpression emailPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^\\s@]+@[^\\s@]+\\.[^\\s@]+")),
        QRegularExpression::UseUnicodePropertiesOption);

    QMap<QString, QString> result;
    for (const EditableField &field : editableFields()) {
        const QString value = (this->*field.member).trimmed();
        // The match is case-sensitive and only emergencyContactEmail contains it, so that field
        // may hold 320 graphemes and the others 200.
        const qsizetype limit = field.key.contains(QLatin1String("Email")) ? 320 : 200;
        if (Text::graphemeCount(value) > limit)
            throw DudidirError::invalid(QStringLiteral("A profile field is too long."));
        // Lower-casing lets one test catch phone, alternatePhone and emergencyContactPhone. Empty
        // text passes, so a number can be cleared.
        if (field.key.toLower().contains(QLatin1String("phone")) && !value.isEmpty() &&
            !phonePattern.match(value).hasMatch())
            throw DudidirError::invalid(QStringLiteral("Enter a valid phone number."));
        if (field.key == QLatin1String("emergencyContactEmail") && !value.isEmpty() &&
            !emailPattern.match(value).hasMatch())
            throw DudidirError::invalid(QStringLiteral("Enter a valid emergency contact email."));
        // Only the new value is trimmed: if the earlier one was stored with a trailing space, the
        // field counts as changed even when the user left it alone.
        if (previous.*field.member != value)
            result.insert(field.key, value);
    }
    // Empty when nothing changed. The map is ordered by key, not by the table.
    return result;
}

const Json::Fields<Profile> &Profile::jsonFields() {
    static const Json::Fields<Profile> fields{
        Json::field<&Profile::photoData>("photoData"),
        Json::field<&Profile::firstName>("firstName"),
        Json::field<&Profile::lastName>("lastName"),
        Json::field<&Profile::email>("email"),
        Json::field<&Profile::phone>("phone"),
        Json::field<&Profile::alternatePhone>("alternatePhone"),
        Json::field<&Profile::department>("department"),
        Json::field<&Profile::position>("position"),
        Json::field<&Profile::emergencyContactName>("emergencyContactName"),
        Json::field<&Profile::emergencyContactPhone>("emergencyContactPhone"),
        Json::field<&Profile::emergencyContactEmail>("emergencyContactEmail"),
        Json::field<&Profile::emergencyContactRelation>("emergencyContactRelation"),
    };
    return fields;
}
