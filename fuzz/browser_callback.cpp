// The browser sign-in's callback address. "{state}" in the input stands for the attempt's own state, which a
// fuzzer could never guess. A callback is accepted only at the exact callback address, for this attempt's
// state, with a well-formed code and no error; the exchange body then carries that code and this attempt's
// verifier. Refusals are DudidirError invalid.

#include "BrowserProof.h"
#include "DudidirError.h"
#include "FuzzTarget.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const BrowserProof proof(1'772'618'400);
    QString address = Fuzz::text(data, size);
    address.replace(QLatin1String("{state}"), proof.state());
    QJsonObject body;
    try {
        body = proof.exchange(address, proof.startedAt() + 30);
    } catch (const DudidirError &error) {
        FUZZ_CHECK(error.kind() == DudidirError::Kind::invalid);
        return 0;
    }
    FUZZ_CHECK(address.startsWith(BrowserProof::callback + u'?') && !address.contains(u'#'));
    FUZZ_CHECK(body.value(QLatin1String("state")).toString() == proof.state());
    FUZZ_CHECK(body.value(QLatin1String("codeVerifier")).toString() == proof.verifier());
    FUZZ_CHECK(body.value(QLatin1String("redirectUri")).toString() == BrowserProof::callback);
    const QString code = body.value(QLatin1String("code")).toString();
    static const QRegularExpression codeForm(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    FUZZ_CHECK(codeForm.match(code).hasMatch());
    FUZZ_CHECK(address.contains(QLatin1String("code=") + code));
    FUZZ_CHECK(!address.contains(QLatin1String("error")));
    return 0;
}
