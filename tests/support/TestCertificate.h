#pragma once

#include <QByteArray>
#include <QString>

// The certificate of the test services: made once per test program, self-signed, for the host names tests
// route to loopback (the service's own hosts, a few media hosts) and 127.0.0.1. Only transports a test tells
// to trust it accept it.
namespace TestCertificate {

QByteArray certificatePem();
QByteArray privateKeyPem();
// A PEM file holding the certificate, for the transport's trust.
QString file();

} // namespace TestCertificate
