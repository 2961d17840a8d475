/*
 * Builds a request whose reply reaches the caller as the server sent it, a 3xx status included.
 */
#include "JsonRequest.h"

namespace JsonRequest {

QNetworkRequest make(const QUrl &address, std::chrono::milliseconds transferTimeout) {
    QNetworkRequest request(address);
    // Qt counts this timeout in int milliseconds, so a duration beyond about 24 days does not fit;
    // 0 turns the timeout off.
    request.setTransferTimeout(int(transferTimeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Accept", "application/json");
    return request;
}

} // namespace JsonRequest
