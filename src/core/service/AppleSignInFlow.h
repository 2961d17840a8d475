#pragma once

#include "AppleCredential.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>

// The three legs of a native Apple sign-in: the service's challenge, the Apple authorisation with its nonce,
// and the exchange of Apple's identity token at the service. The caller passes the network and the prompt in.
namespace AppleSignInFlow {

// POSTs a body to a service path without a token and returns the reply.
using Post = std::function<QCoro::Task<QJsonObject>(const QString &path, const QJsonObject &body)>;
// Runs the Apple authorisation with the nonce and the state.
using Authorize = std::function<QCoro::Task<AppleCredential>(const QString &nonce, const QString &state)>;

// Returns the service's final sign-in reply. Errors of `post` and `authorize` reach the caller unchanged.
QCoro::Task<QJsonObject> complete(QString audience, Post post, Authorize authorize,
                                  std::function<double()> now = {});

} // namespace AppleSignInFlow
