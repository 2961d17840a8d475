#pragma once

#include "AttendanceRow.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>

// The service's live attendance of one day, `{"auditions": [...]}`, read into rows: the id, status and times
// of each audition; a field that is not text reads as empty. Anything else throws DudidirError::invalid with
// "The live attendance response could not be read.".
namespace AttendanceReply {

// From the body as it came. A long day's reply is read straight from its bytes into rows, without a JSON
// document in between; a body beyond plain JSON of that shape is read through Qt's parser, to the same rows.
QList<AttendanceRow> rows(const QByteArray &body);
// From the parsed reply.
QList<AttendanceRow> rows(const QJsonValue &reply);

} // namespace AttendanceReply
