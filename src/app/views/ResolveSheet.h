#pragma once

#include "ResolutionChoice.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DudidirStore;

// One presentation of the resolve sheet for an interrupted save: an evaluation, which may be matched to a
// copy the service already holds, or a take, which can only be sent again. It loads the service's matching
// copies once, and reports every failure as `problem` inside the sheet; a resolution that succeeds asks to be
// closed.
class ResolveSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The operation's id and kind; set by the presenter before open().
    Q_PROPERTY(QString operationId READ operationId WRITE setOperationId NOTIFY operationChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY operationChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // Empty while nothing failed.
    Q_PROPERTY(QString problem READ problem NOTIFY stateChanged)
    // The picker's entries after its first one, each {"id", "label"}, in the service's order.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY stateChanged)
    // The chosen copy's id, or null.
    Q_PROPERTY(QVariant selected READ selected WRITE setSelected NOTIFY stateChanged)
    Q_PROPERTY(bool canUseSelected READ canUseSelected NOTIFY stateChanged)
    Q_PROPERTY(bool showsNoMatch READ showsNoMatch NOTIFY stateChanged)

public:
    // Works with the application's store.
    explicit ResolveSheet(QObject *parent = nullptr);
    ResolveSheet(DudidirStore *store, QObject *parent);

    // "2026-03-04T09:55:00Z · 1234abcd": the time as the service wrote it and the end of the id.
    static QString choiceLabel(const ResolutionChoice &choice);
    static bool showsNoMatch(bool hasChoices, bool loading, bool hasProblem, const QString &kind);

    QString operationId() const { return m_operationId; }
    void setOperationId(const QString &id);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    bool loading() const { return m_loading; }
    QString problem() const { return m_problem; }
    QVariantList choices() const;
    QVariant selected() const;
    void setSelected(const QVariant &id);
    bool canUseSelected() const { return m_selected.has_value() && !m_loading; }
    bool showsNoMatch() const;

    // The sheet is shown: an evaluation's matching copies are asked for; a take has none to load.
    Q_INVOKABLE void open();
    // "Use the selected ORV evaluation".
    Q_INVOKABLE void useSelected();
    // "Queue a separate item".
    Q_INVOKABLE void sendSeparately();

signals:
    void operationChanged();
    void stateChanged();
    // The operation was resolved: the presenter closes the sheet.
    void resolved();

private:
    void resolve(std::optional<QString> serverId);

    QPointer<DudidirStore> m_store;
    QString m_operationId;
    QString m_kind;
    bool m_loading = true;
    QString m_problem;
    QList<ResolutionChoice> m_choices;
    std::optional<QString> m_selected;
};
