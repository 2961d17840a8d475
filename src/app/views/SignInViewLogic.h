#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the sign-in screen shows and allows, from the store's sign-in state and what was typed. The screen
// itself decides nothing about accounts: every action is the store's.
class SignInViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // What this build can offer: Sign in with Apple has no Linux counterpart; passkeys are asked of a
    // security key.
    Q_PROPERTY(bool appleConfigured READ appleConfigured CONSTANT)
    Q_PROPERTY(bool passkeyConfigured READ passkeyConfigured CONSTANT)

public:
    using QObject::QObject;

    bool appleConfigured() const;
    bool passkeyConfigured() const;

    // The title and subtitle: a welcome, or the code step while a second factor is pending.
    Q_INVOKABLE QString title(bool challenge) const;
    Q_INVOKABLE QString subtitle(bool challenge) const;
    // The primary button of the e-mail form and of the code step.
    Q_INVOKABLE QString submitTitle(bool challenge) const;
    // Empty means no characters at all: spaces count as typed; trimming is the store's.
    Q_INVOKABLE bool submitEnabled(bool busy, bool challenge, const QString &email, const QString &password,
                                   const QString &code) const;
    // The progress line shows the store's status text only while it works.
    Q_INVOKABLE bool showsProgress(bool busy, bool hasStatus) const;
    // The rehearsal may not open while the store works or a take is recorded.
    Q_INVOKABLE bool rehearsalEnabled(bool busy, bool isRecording) const;
    // The Passkey button runs the system prompt when this build has one, else opens the help panel.
    Q_INVOKABLE bool passkeyOpensHelp() const;
    // The address of the web app's page for a forgotten password; empty when it forms no address.
    Q_INVOKABLE QString forgotPasswordAddress() const;
};
