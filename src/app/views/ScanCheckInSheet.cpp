/*
 * Takes codes from the camera or the text field and checks in the person each one belongs to, for
 * as long as the context captured at construction still holds. Both sources meet in receive(),
 * which resolves the code and hands over to confirm(), which resolves it again and asks the store
 * to act. m_selected marks a check-in in progress and must be empty again before another code is
 * taken. A timer runs watch() between open() and close(), and a failed context check there ends
 * the presentation.
 */
#include "ScanCheckInSheet.h"

#include "AlertText.h"
#include "CheckInCode.h"
#include "DudidirError.h"
#include "platform/KeyboardScanner.h"
#include "store/DudidirStore.h"

namespace {

std::optional<CheckInContext> contextOf(const DudidirStore *store) {
    if (!store || !store->workspace())
        return std::nullopt;
    return CheckInContext(*store->workspace(), store->productionId(), store->date());
}

} // namespace

ScanCheckInSheet::ScanCheckInSheet(QObject *parent)
    : ScanCheckInSheet(DudidirStore::create(nullptr, nullptr), parent) {}

// The context is captured once and not renewed, so a later change of production or day makes the
// checks fail instead of moving the sheet to the new one.
ScanCheckInSheet::ScanCheckInSheet(DudidirStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_context(contextOf(store))
    , m_scanner(store ? store->scannerCamera() : nullptr) {
    m_watch.setInterval(watchInterval);
    connect(&m_watch, &QTimer::timeout, this, &ScanCheckInSheet::watch);
}

ScanCheckInSheet::~ScanCheckInSheet() {
    close();
}

void ScanCheckInSheet::setCode(const QString &code) {
    if (m_code == code)
        return;
    m_code = code;
    emit codeChanged();
}

void ScanCheckInSheet::setMessage(const QString &message) {
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void ScanCheckInSheet::open() {
    // A running watch means the sheet is already open, so a second call does not start the scanner
    // again.
    if (!m_context || m_watch.isActive())
        return;
    m_watch.start();
    // The scanner keeps this callback, so it holds a guarded pointer that turns null if the sheet
    // is destroyed first.
    QPointer<ScanCheckInSheet> self(this);
    m_scanner.start([self](const QString &code) {
        if (self)
            self->receive(code);
    });
}

void ScanCheckInSheet::close() {
    m_watch.stop();
    m_scanner.stop();
}

void ScanCheckInSheet::submit() {
    receive(KeyboardScanner::code(m_code));
}

void ScanCheckInSheet::receive(const QString &code) {
    // One code is confirmed at a time.
    if (m_selected || !m_store || !m_context)
        return;
    try {
        if (m_store->isRecording())
            throw DudidirError::invalid(QStringLiteral("Finish recording before scanning."));
        const SessionDay day =
            m_context->validate(m_store->workspace(), m_store->productionId(), m_store->date());
        const Person person = CheckInCode::resolve(code, day);
        // Set before the signals below are emitted: a code that arrives while their handlers or
        // the store are at work is dropped by the test at the top.
        m_selected = person;
        m_selectedCode = code;
    } catch (...) {
        // A typed code stays in the field for correction.
        setMessage(alertText(std::current_exception()));
        return;
    }
    setCode(QString());
    setMessage(QString());
    confirm();
}

void ScanCheckInSheet::confirm() {
    Person person;
    try {
        // The person as the roster holds them now, not the copy the code was first resolved against.
        const SessionDay day =
            m_context->validate(m_store->workspace(), m_store->productionId(), m_store->date());
        person = CheckInCode::resolve(m_selectedCode, day);
    } catch (...) {
        // Without this reset receive() would ignore every later code.
        m_selected.reset();
        setMessage(alertText(std::current_exception()));
        return;
    }
    const bool ok = m_store->act(QStringLiteral("checkIn"), person);
    setMessage(
        ok ? QStringLiteral("\u2713 ") + person.firstName +
                 QStringLiteral(" is checked in \u00B7 saved on this computer. Ready for the next code.")
           : QStringLiteral("Check-in was not saved. Please ask the casting team for help."));
    m_selected.reset();
    m_selectedCode.clear();
}

void ScanCheckInSheet::watch() {
    if (!m_context)
        return;
    try {
        // If the store is gone, the context is checked against no workspace and empty texts.
        m_context->validate(m_store ? m_store->workspace() : std::nullopt,
                            m_store ? m_store->productionId() : QString(),
                            m_store ? m_store->date() : QString());
    } catch (...) {
        // Closing first stops the timer and the camera before any handler of dismissed() runs, and
        // no further tick can emit the signal again.
        close();
        emit dismissed();
    }
}
