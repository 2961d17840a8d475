#pragma once

#include "CheckInContext.h"
#include "Person.h"
#include "platform/CheckInScanner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DudidirStore;

// One presentation of the scan check-in sheet. It is bound to the check-in context of the moment it was
// made (owner, production, day and public display), owns the camera scanner of this presentation, and checks
// in the person whose desk code or personal link arrives from the camera or the code field. Every outcome is
// a sentence in `message`; nothing goes to the store's alert from here. While open it checks its context
// every 2 seconds and, once that no longer holds, stops the camera and asks to be closed.
class ScanCheckInSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CheckInScanner *scanner READ scanner CONSTANT)
    // False when the store had no workspace as the sheet was made: the sheet then shows nothing.
    Q_PROPERTY(bool hasContext READ hasContext CONSTANT)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    static constexpr int watchInterval = 2000;

    // Works with the application's store.
    explicit ScanCheckInSheet(QObject *parent = nullptr);
    ScanCheckInSheet(DudidirStore *store, QObject *parent);
    ~ScanCheckInSheet() override;

    CheckInScanner *scanner() { return &m_scanner; }
    bool hasContext() const { return m_context.has_value(); }
    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString message() const { return m_message; }

    // The sheet is shown: the camera starts and the context watch runs.
    Q_INVOKABLE void open();
    // The sheet goes away: the camera stops and the watch ends. Any number of times.
    Q_INVOKABLE void close();
    // The field's Return and "Check in with code": the field's text without the line break a USB scanner or
    // a paste ends it with.
    Q_INVOKABLE void submit();
    // One code, exactly as read.
    void receive(const QString &code);
    // One tick of the context watch.
    void watch();

signals:
    void codeChanged();
    void messageChanged();
    // The context no longer holds: the presenter closes the sheet.
    void dismissed();

private:
    void confirm();
    void setMessage(const QString &message);

    QPointer<DudidirStore> m_store;
    std::optional<CheckInContext> m_context;
    CheckInScanner m_scanner;
    QTimer m_watch;
    QString m_code;
    QString m_message;
    std::optional<Person> m_selected;
    QString m_selectedCode;
};
