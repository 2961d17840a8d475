/*
 * Holds the state of a sheet that settles one operation, either by matching it to a choice from
 * the store or by sending it separately. The operation's id and kind must be set before open(),
 * which loads the choices for "feedback" only. Both answers end in resolve(). The store calls run
 * as coroutines that finish after the calling method has returned, and report back through the
 * sheet's fields and signals.
 */
#include "ResolveSheet.h"

#include "AlertText.h"
#include "store/DudidirStore.h"

#include <QVariantMap>

ResolveSheet::ResolveSheet(QObject *parent)
    : ResolveSheet(DudidirStore::create(nullptr, nullptr), parent) {}

ResolveSheet::ResolveSheet(DudidirStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store) {}

QString ResolveSheet::choiceLabel(const ResolutionChoice &choice) {
    // The end of the id tells apart choices with the same time: "abcdef1234567890" shows as
    // "34567890", and an id of eight characters or fewer is shown whole.
    return choice.createdAt + QStringLiteral(" \u00B7 ") + choice.id.right(8);
}

bool ResolveSheet::showsNoMatch(bool hasChoices, bool loading, bool hasProblem, const QString &kind) {
    // Loading and failure are ruled out first, since an empty list proves nothing until a read has
    // succeeded.
    return !hasChoices && !loading && !hasProblem && kind == QLatin1String("feedback");
}

void ResolveSheet::setOperationId(const QString &id) {
    if (id == m_operationId)
        return;
    m_operationId = id;
    emit operationChanged();
}

void ResolveSheet::setKind(const QString &kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit operationChanged();
}

QVariantList ResolveSheet::choices() const {
    QVariantList out;
    for (const ResolutionChoice &choice : m_choices)
        out.append(
            QVariantMap{{QStringLiteral("id"), choice.id}, {QStringLiteral("label"), choiceLabel(choice)}});
    return out;
}

QVariant ResolveSheet::selected() const {
    // A null pointer value reaches QML as null, where an empty QVariant would arrive as undefined.
    return m_selected ? QVariant(*m_selected) : QVariant::fromValue(nullptr);
}

void ResolveSheet::setSelected(const QVariant &id) {
    std::optional<QString> chosen;
    // Anything but a string, such as null from QML, clears the selection.
    if (id.typeId() == QMetaType::QString)
        chosen = id.toString();
    if (chosen == m_selected)
        return;
    m_selected = chosen;
    emit stateChanged();
}

bool ResolveSheet::showsNoMatch() const {
    return showsNoMatch(!m_choices.isEmpty(), m_loading, !m_problem.isEmpty(), m_kind);
}

void ResolveSheet::open() {
    if (m_kind != QLatin1String("feedback") || !m_store) {
        // Takes are never matched, only sent again.
        m_loading = false;
        emit stateChanged();
        return;
    }
    // The lambda captures nothing on purpose: it is gone at the end of this statement, while its
    // parameters are kept in the coroutine. The QPointers become null if the sheet or the store is
    // destroyed during the wait.
    [](QPointer<ResolveSheet> self, QPointer<DudidirStore> store, QString operationId) -> QCoro::Task<> {
        QList<ResolutionChoice> choices;
        QString problem;
        try {
            QCoro::Task<QList<ResolutionChoice>> reading = store->resolutionChoices(operationId);
            choices = co_await reading;
        } catch (...) {
            problem = alertText(std::current_exception());
        }
        // The sheet may have been destroyed during the wait, so its members are touched only after
        // this check. After a failed read the choices are replaced by an empty list.
        if (!self)
            co_return;
        self->m_choices = choices;
        self->m_problem = problem;
        self->m_loading = false;
        emit self->stateChanged();
    }(this, m_store, m_operationId);
}

void ResolveSheet::useSelected() {
    if (canUseSelected())
        resolve(m_selected);
}

void ResolveSheet::sendSeparately() {
    // Passing no id leaves a selection still held out of the answer.
    resolve(std::nullopt);
}

void ResolveSheet::resolve(std::optional<QString> serverId) {
    if (!m_store)
        return;
    // The operation id is copied at the call, so changing it on the sheet afterwards does not
    // redirect an answer under way.
    [](QPointer<ResolveSheet> self, QPointer<DudidirStore> store, QString operationId,
       std::optional<QString> serverId) -> QCoro::Task<> {
        QString problem;
        try {
            QCoro::Task<> resolving = store->resolve(operationId, serverId);
            co_await resolving;
        } catch (...) {
            problem = alertText(std::current_exception());
        }
        if (!self)
            co_return;
        // An empty text means success. The sheet is not touched after resolved(), as a listener
        // may close it. A failure keeps the choices and the selection, so the user can try again.
        if (problem.isEmpty()) {
            emit self->resolved();
            co_return;
        }
        self->m_problem = problem;
        emit self->stateChanged();
    }(this, m_store, m_operationId, serverId);
}
