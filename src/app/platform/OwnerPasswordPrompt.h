#pragma once

#include "PendingResult.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The application's own password dialog for the device owner, as QML shows it: while `open`, the dialog shows
// `reason` and hands back what the owner typed (submit) or that they gave up (cancel). One question at a
// time.
class OwnerPasswordPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The store owns the device owner's password prompt.")

    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY openChanged)
    // The dialog's own texts.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString instruction READ instruction CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)

public:
    explicit OwnerPasswordPrompt(QObject *parent = nullptr);
    // A question still open ends as cancelled.
    ~OwnerPasswordPrompt() override;

    bool isOpen() const { return m_answer.isPending(); }
    const QString &reason() const { return m_reason; }
    QString title() const { return QStringLiteral("ORV Voridez"); }
    QString instruction() const {
        return QStringLiteral("Enter the password you use to log in to this computer to allow this.");
    }
    QString placeholder() const { return QStringLiteral("Password"); }
    QString cancelLabel() const { return QStringLiteral("Cancel"); }
    QString confirmLabel() const { return QStringLiteral("Unlock"); }

    // Opens the dialog and waits for the owner: the password typed, or nothing when they cancelled (or
    // another question is already open).
    QCoro::Task<std::optional<QString>> ask(QString reason);

    Q_INVOKABLE void submit(const QString &password);
    Q_INVOKABLE void cancel();

signals:
    void openChanged();

private:
    void answer(std::optional<QString> password);

    PendingResult<std::optional<QString>> m_answer;
    QString m_reason;
};
