/*
 * Picks a person's check-in code and words it for QML. code() reads the person from QML's map and
 * passes it to choose(), which prefers the phone link and falls back to the desk code. The link
 * flag set there decides the caption, and no state is kept between calls.
 */
#include "CheckInCodeViewLogic.h"

#include "CheckInCode.h"
#include "DudidirError.h"
#include "RecordVariant.h"
#include "platform/DudidirQRImage.h"

#include <QClipboard>
#include <QGuiApplication>

CheckInCodeViewLogic::Code CheckInCodeViewLogic::choose(const Person &person, const QString &productionId) {
    Code code;
    if (const std::optional<QString> phone = CheckInCode::phone(person)) {
        code.value = *phone;
        code.link = true;
    } else {
        try {
            code.value = CheckInCode::desk(productionId, person.id);
        } catch (const DudidirError &) {
            return code;
        }
    }
    // Both ways to this line have set the value, so it can be dereferenced. The image is made only
    // to learn whether it can be, and is then dropped.
    code.hasImage = !DudidirQRImage::make(*code.value).isNull();
    return code;
}

QVariantMap CheckInCodeViewLogic::code(const QVariant &person, const QString &productionId) const {
    const std::optional<Person> known = RecordVariant::record<Person>(person);
    // When no person can be read, the default Code gives an empty value, no image and, as link is
    // false, the desk caption.
    const Code code = known ? choose(*known, productionId) : Code{};
    return {
        {QStringLiteral("name"), known ? known->name() : QString()},
        {QStringLiteral("value"), code.value.value_or(QString())},
        {QStringLiteral("link"), code.link},
        {QStringLiteral("hasImage"), code.hasImage},
        {QStringLiteral("caption"), caption(code.link)},
    };
}

QString CheckInCodeViewLogic::caption(bool link) const {
    return link ? QStringLiteral(
                      "Scan with a phone to open personal check-in, or show it at the Voridez desk. "
                      "Phone check-in needs a connection.")
                : QStringLiteral("Show this code at the Voridez desk. Staff can scan it offline.");
}

QString CheckInCodeViewLogic::copyTitle(bool link, bool copied) const {
    if (copied)
        return QStringLiteral("Copied");
    return link ? QStringLiteral("Copy check-in link") : QStringLiteral("Copy desk code");
}

void CheckInCodeViewLogic::copy(const QString &text) const {
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
