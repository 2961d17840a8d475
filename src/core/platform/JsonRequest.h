#pragma once

#include <QNetworkRequest>
#include <QUrl>

#include <chrono>

// A request for a JSON reply that keeps nothing between exchanges: no redirects followed, no cookies sent or
// stored, no cache read or written.
namespace JsonRequest {

QNetworkRequest make(const QUrl &address, std::chrono::milliseconds transferTimeout);

} // namespace JsonRequest
