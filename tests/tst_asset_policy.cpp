/*
 * Tests the rules for a session's attachments in the order a download meets them: the address as
 * text, whether the resulting URL gets the account's credentials, the first bytes of the content,
 * and finally the saved file. Each test is a table of rows that runs one AssetPolicy call through
 * thrownSentence(), which turns a refusal into text, so that a row can name either a result or the
 * sentence a person would see. The files are made on the spot: PDFs written by hand or drawn by
 * Qt, movies from MediaFixtures, and headers cut to length.
 */
#include "AssetPolicy.h"
#include "DudidirAPI.h"
#include "DudidirError.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Said of text that is refused as it stands: empty, over 8,192 characters, or with a raw backslash
// or line break. Text that parses but leads somewhere unsuitable gets the next sentence instead.
const QString invalidAddress = QStringLiteral("A session attachment has an invalid address.");
const QString insecureAddress =
    QStringLiteral("This attachment needs a secure ORV or media-provider address.");
const QString notPdf =
    QStringLiteral("An attached script is not a PDF. Export it as PDF in ORV before preparing this session.");
const QString notMovie = QStringLiteral("A recording is not a downloadable MP4/MOV file. This session has "
                                        "not been marked ready for offline use.");
const QString damagedScript = QStringLiteral(
    "A saved script is damaged or password protected. The session has not been marked ready offline.");
const QString unplayable =
    QStringLiteral("A downloaded recording is not playable. The session has not been marked ready offline.");

// The sentence of the DudidirError `work` throws; "scope" for that kind; empty when nothing is thrown.
template <typename Work> QString thrownSentence(Work work) {
    // Only a DudidirError is turned into text. Another exception passes through and fails the
    // test, so it can't be mistaken for a refusal.
    try {
        work();
    } catch (const DudidirError &error) {
        // The kind matters more than the wording for a scope error, so rows name the marker
        // "scope" and don't depend on its sentence.
        return error.kind() == DudidirError::Kind::scope ? QStringLiteral("scope") : error.errorDescription();
    }
    return {};
}

// A PDF written by hand from its objects, with a correct cross-reference table.
QByteArray handMadePdf(const QList<QByteArray> &objects, const QByteArray &trailerExtra = {}) {
    // Objects are numbered by their place in the list, from 1, so references such as "2 0 R" in
    // the rows hold only as long as the order does.
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, as the table must give the byte where the object
        // begins. The first is at 9, the length of the "%PDF-1.4" line with its line feed.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // One entry more than there are objects, because entry 0 is the fixed head of the free list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A reader finds entries by counting, so each must be exactly 20 bytes: ten digits for the
    // offset, then ten more characters including the space before the line feed.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The root is always object 1, so the catalog has to come first in the list. trailerExtra lets
    // a row add encryption entries to the trailer.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerExtra +
           " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The first bytes of a movie file: a box size, the box type, then zeros, cut to `length` bytes.
QByteArray movieHeader(const char *type, qsizetype length) {
    // The parts add up to 4 + 4 + 32 = 40 bytes, so a greater length still gives 40.
    return (QByteArray::fromHex("00000018") + type + QByteArray(32, '\0')).left(length);
}

// A failed check here marks the test as failed but returns only from this function; the caller
// goes on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void writeOnePagePdf(const QString &path) {
    QPdfWriter writer(path);
    // Declared after the writer so that it is destroyed first: that ends the painting and
    // completes the file while the writer still exists.
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Sides"));
}

} // namespace

class AssetPolicyTest : public QObject {
    Q_OBJECT

private slots:
    void address_data();
    void address();
    void authenticates_data();
    void authenticates();
    void extensionForHeader_data();
    void extensionForHeader();
    void validateScript_data();
    void validateScript();
    void validateRecording_data();
    void validateRecording();

private:
    // Shared by the script and recording tests, which name their files after the row. Tags must
    // therefore be usable as file names; "garbage" occurs in both tables and is kept apart by the
    // extension.
    QTemporaryDir m_folder;
};

void AssetPolicyTest::address_data() {
    QTest::addColumn<QString>("text");
    // The URL that comes back (fully encoded), or the sentence thrown ("scope" for that kind).
    QTest::addColumn<QString>("expected");
    // Looked at only in rows that give back a URL, since address() returns earlier for a refusal.
    QTest::addColumn<bool>("authenticates");

    const QString provider = QStringLiteral("https://cdn.media-provider.example/");
    QTest::newRow("empty") << QString() << invalidAddress << false;
    // The filler makes up whatever the provider prefix leaves of 8,192, so the length stays exact
    // if the prefix changes.
    QTest::newRow("8,192 characters go on") << provider + QString(8192 - provider.size(), u'a')
                                            << provider + QString(8192 - provider.size(), u'a') << false;
    QTest::newRow("8,193 characters")
        << provider + QString(8193 - provider.size(), u'a') << invalidAddress << false;
    // In C++ this is a single backslash. Written raw it makes the address invalid, while the
    // escaped form further down is a scope error.
    QTest::newRow("raw backslash") << "/api/a\\b.pdf" << invalidAddress << false;
    QTest::newRow("line feed") << provider + "a\nb.pdf" << invalidAddress << false;
    QTest::newRow("carriage return") << provider + "a\rb.pdf" << invalidAddress << false;

    // Steps up the path are refused however they are spelled, not resolved, in relative and
    // absolute addresses alike.
    QTest::newRow("dot dot") << "/api/files/../secret"
                             << "scope" << false;
    QTest::newRow("escaped dot dot") << "/api/%2e%2e/secret"
                                     << "scope" << false;
    QTest::newRow("escaped upper-case dot dot") << provider + "a/%2E%2E"
                                                << "scope" << false;
    QTest::newRow("escaped backslash") << "/api/a%5Cb.pdf"
                                       << "scope" << false;
    // An escape that is not UTF-8 ("%ff") leaves the rest undecoded, but the URL parser still turns "%2e"
    // into "." on the way out: the path is checked as it will be sent.
    QTest::newRow("escaped dot dot beside a non-UTF-8 query") << "/api/%2e%2e/x?q=%ff"
                                                              << "scope" << false;
    QTest::newRow("escaped dot dot beside a non-UTF-8 segment") << "/uploads/%2e%2e/%ff"
                                                                << "scope" << false;
    QTest::newRow("mixed-case escaped dot dot") << "/api/%2E%2e/x?q=%ff"
                                                << "scope" << false;
    QTest::newRow("half-escaped dot dot") << "/api/%2e./x?q=%ff"
                                          << "scope" << false;
    QTest::newRow("dot and escaped dot") << "/api/.%2E/x?q=%FF"
                                         << "scope" << false;
    QTest::newRow("final escaped dot dot") << "/api/x/%2e%2e?q=%ff"
                                           << "scope" << false;
    QTest::newRow("escaped dot dot, absolute") << "https://api.orvanel.example/api/%2e%2e/x?q=%ff"
                                               << "scope" << false;
    QTest::newRow("escaped dot dot before an escaped slash") << "/api/%2e%2e%2fx?q=%ff"
                                                             << "scope" << false;
    QTest::newRow("escaped backslash beside a non-UTF-8 query") << "/api/a%5cb?q=%ff"
                                                                << "scope" << false;
    // A single dot wouldn't leave the folder, but it is refused like the double one.
    QTest::newRow("dot") << "/api/./x"
                         << "scope" << false;
    QTest::newRow("escaped dot beside a non-UTF-8 query") << "/api/%2e/x?q=%ff"
                                                          << "scope" << false;
    // Only a segment of exactly one or two dots is special. The escape in the query comes back in
    // upper case.
    QTest::newRow("three dots are a name") << "/api/.../x?q=%ff"
                                           << "https://api.orvanel.example/api/.../x?q=%FF" << true;
    // One malformed escape leaves the whole text undecoded; the parser then refuses the stray "%".
    QTest::newRow("malformed escape stops decoding") << provider + "%2e%2e/%zz" << insecureAddress << false;

    // Relative paths are accepted under /api/ and /uploads/ alone, and are completed with the
    // service's base address; "/files/x.pdf" below is refused.
    QTest::newRow("api path rebased") << "/api/x.pdf"
                                      << "https://api.orvanel.example/api/x.pdf" << true;
    QTest::newRow("uploads path rebased") << "/uploads/s/x.pdf?v=2"
                                          << "https://api.orvanel.example/uploads/s/x.pdf?v=2" << true;
    QTest::newRow("other relative path") << "/files/x.pdf" << insecureAddress << false;
    // Accepted, but without credentials: being on the service's host is not enough, the path must
    // be under /api/ or /uploads/ as well.
    QTest::newRow("api host outside api paths") << "https://api.orvanel.example/static/x.pdf"
                                                << "https://api.orvanel.example/static/x.pdf" << false;
    // The path starts with /api/ here too, but the host is another one, so no credentials go
    // along. The escaped slash in the signature must stay escaped, or the provider would receive a
    // different query.
    QTest::newRow("media provider unchanged")
        << provider + "api/take.mp4?sig=a%2Fb" << provider + "api/take.mp4?sig=a%2Fb" << false;
    QTest::newRow("port 443 written out") << "https://cdn.media-provider.example:443/x.pdf"
                                          << "https://cdn.media-provider.example:443/x.pdf" << false;

    QTest::newRow("http") << "http://cdn.media-provider.example/x.pdf" << insecureAddress << false;
    // QUrl lowers the scheme while parsing, so this is refused only if the scheme is checked in
    // the text as written.
    QTest::newRow("upper-case scheme")
        << "HTTPS://cdn.media-provider.example/x.pdf" << insecureAddress << false;
    QTest::newRow("user") << "https://user@cdn.media-provider.example/x.pdf" << insecureAddress << false;
    QTest::newRow("password") << "https://:secret@cdn.media-provider.example/x.pdf" << insecureAddress
                              << false;
    // An "@" with nothing before it is refused like a full user name, and so is a "#" with nothing
    // after it in the next row.
    QTest::newRow("empty user info") << "https://@cdn.media-provider.example/x.pdf" << insecureAddress
                                     << false;
    QTest::newRow("empty fragment") << "https://cdn.media-provider.example/x.pdf#" << insecureAddress
                                    << false;
    QTest::newRow("fragment") << "https://cdn.media-provider.example/x.pdf#p2" << insecureAddress << false;
    QTest::newRow("port 8443") << "https://cdn.media-provider.example:8443/x.pdf" << insecureAddress << false;
    QTest::newRow("no host") << "https:///x.pdf" << insecureAddress << false;
    QTest::newRow("localhost") << "https://localhost/x.pdf" << insecureAddress << false;
    // A trailing dot names the same host in its absolute form, so it must not get a local name
    // past the check.
    QTest::newRow("localhost with trailing dot") << "https://localhost./x.pdf" << insecureAddress << false;
    QTest::newRow("local with trailing dot") << "https://nas.local./x.pdf" << insecureAddress << false;
    QTest::newRow(".local") << "https://printer.local/x.pdf" << insecureAddress << false;
    QTest::newRow(".localhost") << "https://app.localhost/x.pdf" << insecureAddress << false;
    QTest::newRow(".internal") << "https://files.corp.internal/x.pdf" << insecureAddress << false;
    QTest::newRow("host without dot") << "https://intranet/x.pdf" << insecureAddress << false;
    QTest::newRow("IPv4") << "https://10.0.0.1/x.pdf" << insecureAddress << false;
    QTest::newRow("IPv4 in hexadecimal") << "https://0x7f.0.0.1/x.pdf" << insecureAddress << false;
    QTest::newRow("IPv6") << "https://[::1]/x.pdf" << insecureAddress << false;
    // The trailing dot is no ground for refusal in itself and is kept in the result.
    QTest::newRow("public host with trailing dot") << "https://cdn.media-provider.example./x.pdf"
                                                   << "https://cdn.media-provider.example./x.pdf" << false;
}

void AssetPolicyTest::address() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, authenticates);

    std::optional<QUrl> url;
    // The URL is assigned only if nothing is thrown, so an empty optional below means a refusal.
    const QString sentence = thrownSentence([&] { url = AssetPolicy::address(text, DudidirAPI::base()); });
    if (!url) {
        QCOMPARE(sentence, expected);
        return;
    }
    QCOMPARE(sentence, QString());
    // Compared fully encoded, which is the form that is sent; a friendlier form could hide a
    // changed escape.
    QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
    QCOMPARE(AssetPolicy::authenticates(*url, DudidirAPI::base()), authenticates);
}

// Here the URLs come straight from QUrl, not through address(), so authenticates() has to refuse
// odd paths by itself.
void AssetPolicyTest::authenticates_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("expected");

    QTest::newRow("api path") << QUrl("https://api.orvanel.example/api/a.pdf") << true;
    QTest::newRow("uploads path") << QUrl("https://api.orvanel.example/uploads/a.pdf") << true;
    // The slash after "api" is part of the rule: comparing with "/api" alone would let "/apix"
    // through.
    QTest::newRow("path merely starting with api") << QUrl("https://api.orvanel.example/apix/a.pdf") << false;
    // An escaped slash doesn't separate segments, so this is one segment called "api%2Fa.pdf" and
    // not a file under api.
    QTest::newRow("escaped slash") << QUrl("https://api.orvanel.example/api%2Fa.pdf") << false;
    QTest::newRow("dot dot out of api") << QUrl("https://api.orvanel.example/api/../a.pdf") << false;
    QTest::newRow("escaped dot dot out of uploads")
        << QUrl("https://api.orvanel.example/uploads/%2E%2e/a.pdf") << false;
    // The path would still end up under api, but dot segments are not resolved in its favour.
    QTest::newRow("dot inside api") << QUrl("https://api.orvanel.example/api/./a.pdf") << false;
    QTest::newRow("other port") << QUrl("https://api.orvanel.example:8443/api/a.pdf") << false;
    QTest::newRow("other scheme") << QUrl("http://api.orvanel.example/api/a.pdf") << false;
    // The service's host is merely the beginning of this name, so the whole host must be compared.
    QTest::newRow("other host") << QUrl("https://api.orvanel.example.evil.example/api/a.pdf") << false;
    QTest::newRow("web host") << QUrl("https://app.orvanel.example/api/a.pdf") << false;
}

void AssetPolicyTest::authenticates() {
    QFETCH(QUrl, url);
    QFETCH(bool, expected);
    QCOMPARE(AssetPolicy::authenticates(url, DudidirAPI::base()), expected);
}

void AssetPolicyTest::extensionForHeader_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("expected"); // the extension, or the sentence thrown

    // The bytes after the version are not ASCII, as is usual in real PDFs, and must not disturb
    // the check.
    QTest::newRow("pdf") << QByteArray("%PDF-1.7\n%\xe2\xe3\xcf\xd3") << false << "pdf";
    QTest::newRow("pdf without dash") << QByteArray("%PDF") << false << notPdf;
    QTest::newRow("html as script") << QByteArray("<!DOCTYPE html><html>") << false << notPdf;
    QTest::newRow("movie as script") << movieHeader("ftyp", 16) << false << notPdf;
    // The box type is in bytes 4 to 7, but 12 bytes are the least that counts as a movie header:
    // the same box cut to 11 is refused below.
    QTest::newRow("ftyp, 12 bytes") << movieHeader("ftyp", 12) << true << "mp4";
    QTest::newRow("moov") << movieHeader("moov", 12) << true << "mp4";
    QTest::newRow("mdat") << movieHeader("mdat", 12) << true << "mp4";
    QTest::newRow("wide") << movieHeader("wide", 32) << true << "mp4";
    QTest::newRow("ftyp, 11 bytes") << movieHeader("ftyp", 11) << true << notMovie;
    QTest::newRow("free") << movieHeader("free", 12) << true << notMovie;
    // 0xf9 is the letter y with its top bit set, so dropping that bit would turn this into "ftyp".
    QTest::newRow("non-ASCII box") << movieHeader("ft\xf9p", 12) << true << notMovie;
    // Longer than 12 bytes, so it is turned down for its content and not its length.
    QTest::newRow("pdf as recording") << QByteArray("%PDF-1.7 and more bytes") << true << notMovie;
}

void AssetPolicyTest::extensionForHeader() {
    QFETCH(QByteArray, header);
    QFETCH(bool, video);
    QFETCH(QString, expected);

    QString extension;
    const QString sentence =
        thrownSentence([&] { extension = AssetPolicy::extensionForHeader(header, video); });
    // The extension stays empty when the call throws, so one column serves both outcomes. An empty
    // extension without an error matches no row.
    QCOMPARE(extension.isEmpty() ? sentence : extension, expected);
}

void AssetPolicyTest::validateScript_data() {
    // Because empty has this meaning, a file of no bytes can't be given as a row.
    QTest::addColumn<QByteArray>("content"); // empty: a one-page PDF drawn with QPdfWriter
    QTest::addColumn<bool>("valid");

    const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const QByteArray onePage = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
    // A standard security handler whose keys do not match the empty user password: the file opens only
    // with a password.
    const QByteArray lock = "<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + QByteArray(64, 'a') + "> /U <" +
                            QByteArray(64, 'b') + "> >>";
    // The standard handler works the file's ID into its key, so an encrypted file needs one; 32
    // hex digits make 16 bytes.
    const QByteArray id = "/ID [<" + QByteArray(32, 'c') + "> <" + QByteArray(32, 'c') + ">]";

    QTest::newRow("one page") << QByteArray() << true;
    QTest::newRow("one page, hand-made") << handMadePdf({catalog, onePage, page}) << true;
    // Well formed and readable, but with nothing to show: opening without an error isn't enough
    // for a script.
    QTest::newRow("no page") << handMadePdf({catalog, "<< /Type /Pages /Kids [] /Count 0 >>"}) << false;
    // The lock is fourth in the list, which is what makes "/Encrypt 4 0 R" point to it.
    QTest::newRow("password protected")
        << handMadePdf({catalog, onePage, page, lock}, "/Encrypt 4 0 R " + id) << false;
    // This begins with "%PDF-" and would pass the header check, so only opening the file can find
    // it out.
    QTest::newRow("header only") << QByteArray("%PDF-1.4\ngarbage that is no document\n") << false;
    QTest::newRow("garbage") << QByteArray("not a document at all") << false;
}

void AssetPolicyTest::validateScript() {
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);

    const QString path = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
    if (content.isEmpty())
        writeOnePagePdf(path);
    else
        writeFile(path, content);

    // validateFile() is a coroutine; runTask() waits for it, so that its exception comes out
    // inside thrownSentence().
    const QString sentence = thrownSentence([&] { runTask(AssetPolicy::validateFile(path, false)); });
    QCOMPARE(sentence, valid ? QString() : damagedScript);
}

void AssetPolicyTest::validateRecording_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("audioTracks");
    QTest::addColumn<QByteArray>("content"); // written as it is instead of a movie when not empty
    QTest::addColumn<bool>("valid");

    QTest::newRow("H.264 movie") << 1.0 << 1 << QByteArray() << true;
    QTest::newRow("picture only") << 0.5 << 0 << QByteArray() << true;
    // No seconds of picture and one audio track: a recording has to have a picture to count as
    // playable.
    QTest::newRow("sound only") << 0.0 << 1 << QByteArray() << false;
    // The header alone would be accepted as mp4, so this row shows that the rest of the file is
    // tried as well.
    QTest::newRow("garbage") << 0.0 << 0 << movieHeader("ftyp", 32) + "and then nothing a player reads"
                             << false;
    // The "-" stands for writing nothing at all. A missing file gets the same sentence as a broken
    // one.
    QTest::newRow("missing file") << 0.0 << 0 << QByteArray("-") << false;
}

void AssetPolicyTest::validateRecording() {
    QFETCH(double, seconds);
    QFETCH(int, audioTracks);
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);

    const QString path = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".mp4");
    if (content.isEmpty()) {
        MediaFixtures::Movie movie;
        movie.seconds = seconds;
        movie.width = 320;
        movie.height = 240;
        movie.audioTracks = audioTracks;
        // With no picture to take a length from, the sound gets a second of its own; this is what
        // makes the "sound only" movie.
        movie.audioSeconds = seconds > 0 ? -1 : 1;
        MediaFixtures::write(path, movie);
    } else if (content != "-") {
        writeFile(path, content);
    }

    const QString sentence = thrownSentence([&] { runTask(AssetPolicy::validateFile(path, true)); });
    QCOMPARE(sentence, valid ? QString() : unplayable);
}

// Drawing text in writeOnePagePdf() needs fonts, which Qt provides only with a GUI application, so
// the guiless main would not do.
QTEST_MAIN(AssetPolicyTest)
#include "tst_asset_policy.moc"
