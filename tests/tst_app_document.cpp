/*
 * Builds small PDFs in memory, good and unusable ones, and follows them from page counting and
 * page drawing up to a view that opens a saved document. The lower-level tests write the bytes to
 * a temporary file and ask the page counter or the image provider directly. The others seal the
 * bytes under a fresh id, start a store whose roster names that id, and watch the loader inside
 * the view. Loading is asynchronous, so those tests wait for the loader to settle before they read
 * its title, page count or failure. They also check how many unsealed copies are on disk, since a
 * copy may exist only while a view shows it.
 */
#include "MediaFixtures.h"
#include "QmlPage.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "Text.h"
#include "WorkspaceFixture.h"
#include "platform/PdfPageProvider.h"
#include "store/LocalDocumentLoader.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Compared twice: with the loader's own failure and with the text the view shows, so both must
// carry the same words.
const QString damaged = QStringLiteral("This PDF is damaged or password protected.");

// A PDF of `pages` pages, each showing its number.
QByteArray pdfOfPages(int pages) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope matters: the painter is destroyed first, then the writer, which
        // completes the PDF in the buffer. Reading the buffer before that would give a file
        // without its end.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        // The writer already stands on page 1 when painting begins, so a new page is asked for
        // only from the second on; otherwise the file would start with a blank page and have one
        // too many.
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                writer.newPage();
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 48));
            painter.drawText(400, 1200, QStringLiteral("Scene %1").arg(page));
        }
    }
    return buffer.data();
}

// A PDF written by hand from its objects, with a cross-reference table that points at each of them.
QByteArray handmadePdf(const QList<QByteArray> &objects, const QByteArray &trailer) {
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte where "N 0 obj" begins. The
        // header line is 9 bytes long, which puts the first object at offset 9.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list. Two objects give "0 3".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, as readers find entries by multiplication: offset 9
    // becomes "0000000009 00000 n " and a line feed. The space before the line feed belongs to
    // that length.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf +=
        "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailer + " >>\n";
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A one-page PDF that only opens with a password.
QByteArray passwordProtectedPdf() {
    // 64 hex digits, for the 32 bytes that the encryption dictionary's O and U strings must have.
    // They are filler and not derived from a password, so the check with an empty password fails.
    const QByteArray key = QByteArray(32, '\x5a').toHex();
    return handmadePdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
         "<< /Filter /Standard /V 1 /R 2 /O <" + key + "> /U <" + key + "> /P -44 >>"},
        "/Encrypt 4 0 R /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>]");
}

QByteArray pdfWithoutPages() {
    return handmadePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, "");
}

struct Saved {
    QString id;
    QByteArray content;
};

// A signed-in store on the fixture's day whose person "a-room" has the given PDFs saved, sealed in the vault;
// and a page whose engine shows the store.
struct DocumentScene {
    // Members are destroyed in reverse order, so the page and its view go before the harness and
    // the store they use. Keep the page declared after the harness.
    WorkspaceFixture::FixedClock clock;
    StoreHarness harness;
    // Borrowed from the harness, and null only until the constructor has started it.
    DudidirStore *store = nullptr;
    QmlPage page{QSize(800, 940)};
    QStringList ids;

    explicit DocumentScene(const QList<QByteArray> &documents) {
        Workspace workspace = WorkspaceFixture::workspace();
        QList<SavedDocument> saved;
        // The index ties everything together: documents[i] is sealed under ids[i] and titled
        // "Scene i+1", so the second PDF is "Scene 2".
        for (qsizetype i = 0; i < documents.size(); ++i) {
            const QString id = Text::newUuid();
            ids.append(id);
            saved.append(
                SavedDocument(id, QStringLiteral("Scene %1").arg(i + 1), id + QStringLiteral(".pdf")));
            StoreHarness::seal(id, documents[i]);
        }
        // The roster is completed before the workspace is saved, and saving and sealing both come
        // before the store starts.
        WorkspaceFixture::personOf(workspace, QStringLiteral("a-room")).documents = saved;
        harness.saveSignedIn(workspace);
        store = &harness.start();
        store->setProductionId(WorkspaceFixture::production);
        store->setDate(WorkspaceFixture::date);
    }

    QQuickItem *show(const QString &id, const QString &person = QStringLiteral("a-room")) {
        return page.load(QStringLiteral("LocalDocument"),
                         {{QStringLiteral("documentId"), id}, {QStringLiteral("personId"), person}});
    }

    // Searches all descendants of the view and gives null if none is a loader. The view owns what
    // is found.
    static LocalDocumentLoader *loader(QQuickItem *view) { return view->findChild<LocalDocumentLoader *>(); }
};

// True means only that nothing is loading: a failed load settles too, and so does one that never
// began. Callers start the load first and check the outcome afterwards.
bool settled(LocalDocumentLoader *loader) {
    return QTest::qWaitFor([&] { return !loader->loading(); }, 30000);
}

} // namespace

// Keeps no fields: each test, and each row of a data table, builds its own file or scene, so none
// depends on another having run.
class DocumentTest : public QObject {
    Q_OBJECT

private slots:
    void usablePages_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << MediaFixtures::pdf(QStringLiteral("Scene")) << 1;
        QTest::newRow("three pages") << pdfOfPages(3) << 3;
        QTest::newRow("password protected") << passwordProtectedPdf() << 0;
        QTest::newRow("no pages") << pdfWithoutPages() << 0;
        QTest::newRow("not a PDF") << QByteArray("%PDF-1.4\nthis is no document") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void usablePages() {
        QFETCH(QByteArray, content);
        QFETCH(int, pages);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("script.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the bytes to disk, so the page counter, which opens the path by itself,
        // sees the whole file.
        file.close();
        // No value and a count of zero both compare as 0, so the rows for unusable files accept
        // either answer.
        QCOMPARE(LocalDocumentLoader::usablePages(path).value_or(0), pages);
    }

    void pageImages_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("drawn");
        // The fixture's pages are A4: 595.28 by 841.89 points.
        QTest::newRow("at its size in points") << "three pages" << 0 << QSize() << QSize(595, 842);
        // A zero side means it was not asked for and follows from the other. From the whole-point
        // size, 300 × 842 / 595 is 424.5, which rounds to 425; the exact points would give 424.3.
        QTest::newRow("a width asked for") << "three pages" << 0 << QSize(300, 0) << QSize(300, 425);
        QTest::newRow("a height asked for") << "three pages" << 1 << QSize(0, 421) << QSize(298, 421);
        QTest::newRow("the last page") << "three pages" << 2 << QSize(300, 0) << QSize(300, 425);
        // Page numbers count from 0, so 2 is the last of three pages and 3 is already past it. A
        // null image has the size 0 by 0.
        QTest::newRow("past the last page") << "three pages" << 3 << QSize(300, 0) << QSize(0, 0);
        QTest::newRow("before the first page") << "three pages" << -1 << QSize(300, 0) << QSize(0, 0);
        // Such a request is refused outright and not scaled down to some limit.
        QTest::newRow("larger than is drawn") << "three pages" << 0 << QSize(20000, 0) << QSize(0, 0);
        QTest::newRow("a file that is gone") << "gone" << 0 << QSize(300, 0) << QSize(0, 0);
        QTest::newRow("not a PDF") << "not a PDF" << 0 << QSize(300, 0) << QSize(0, 0);
    }

    // Each page is drawn from the file itself, so a view that goes away takes nothing from a page still being
    // drawn; what cannot be drawn gives no image.
    void pageImages() {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(QSize, requested);
        QFETCH(QSize, drawn);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("script.pdf"));
        if (file != QLatin1String("gone")) {
            QFile written(path);
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(file == QLatin1String("not a PDF") ? QByteArray("%PDF-1.4\nno document")
                                                             : pdfOfPages(3));
        }
        PdfPageProvider provider;
        // The id is the page number, a slash and the encoded file URL. Encoding turns the URL's
        // own slashes into %2F, so the only plain slash is the separator.
        const QString id = QString::number(page) + QLatin1Char('/') +
                           QString::fromLatin1(QUrl::toPercentEncoding(QUrl::fromLocalFile(path).toString()));
        // Starts at a value no row expects, so the provider must report a size even when it gives
        // no image.
        QSize size(-1, -1);
        const QImage image = provider.requestImage(id, &size, requested);
        QCOMPARE(image.size(), drawn);
        QCOMPARE(size, drawn);
        if (!drawn.isEmpty()) {
            // The page's number is drawn on it, and nothing in its corner.
            const auto inked = [&](int x, int y) {
                // Alpha is tested as well as lightness, because a fully transparent pixel can read
                // as black and would pass for ink.
                const QColor colour = image.pixelColor(x, y);
                return colour.alpha() > 200 && colour.lightness() < 100;
            };
            QVERIFY(!inked(2, 2));
            bool ink = false;
            for (int y = 0; y < image.height() && !ink; y += 2) {
                for (int x = 0; x < image.width() && !ink; x += 2)
                    ink = inked(x, y);
            }
            QVERIFY(ink);
        }
    }

    void aSavedPdfOpensWithItsPages() {
        DocumentScene scene({pdfOfPages(3), MediaFixtures::pdf(QStringLiteral("Other"))});
        QQuickItem *view = scene.show(scene.ids[0]);
        QVERIFY(view);
        LocalDocumentLoader *loader = DocumentScene::loader(view);
        QVERIFY(settled(loader));
        QCOMPARE(loader->failure(), QString());
        QCOMPARE(loader->title(), QStringLiteral("Scene 1"));
        QCOMPARE(loader->pageCount(), 3);
        QCOMPARE(FOUND(scene.page.find(QStringLiteral("documentTitle")))->property("text").toString(),
                 QStringLiteral("Scene 1"));

        // The surface shows the copy with all its pages.
        QQuickItem *surface = scene.page.find(QStringLiteral("pdfSurface"));
        QVERIFY(surface);
        QObject *shown = surface->property("document").value<QObject *>();
        QVERIFY(shown);
        // The surface's document has a page count of its own, which may arrive later than the
        // loader's, so it is waited for separately.
        QVERIFY(QTest::qWaitFor([&] { return shown->property("pageCount").toInt() == 3; }, 30000));
        QVERIFY(surface->height() >= 640);
        const QStringList copies = StoreHarness::plainCopies();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(QFileInfo(loader->file()).fileName(), copies[0]);
        QVERIFY(copies[0].endsWith(QLatin1String(".pdf")));
        QCOMPARE(QFileInfo(loader->file()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        // Waits for drawn pages so that the picture saved next does not show an empty surface.
        QVERIFY(QTest::qWaitFor([&] { return QmlPage::pdfPagesDrawn(surface) > 0; }, 30000));
        scene.page.shot(QStringLiteral("LocalDocument"));

        // Another document: the first copy goes, the second comes.
        const QString first = loader->file();
        view->setProperty("documentId", scene.ids[1]);
        QVERIFY(settled(loader));
        QCOMPARE(loader->title(), QStringLiteral("Scene 2"));
        QCOMPARE(loader->pageCount(), 1);
        QVERIFY(!QFile::exists(first));
        QCOMPARE(StoreHarness::plainCopies().size(), 1);

        // Leaving the screen removes the copy.
        delete view;
        // The loader went with the view, so from here on only the harness and the store may be
        // asked.
        QVERIFY(scene.page.settle());
        QVERIFY(StoreHarness::plainCopies().isEmpty());
        QCOMPARE(scene.store->error(), std::nullopt);
    }

    void anUnusablePdfLeavesNothingBehind_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("password protected") << passwordProtectedPdf();
        QTest::newRow("no pages") << pdfWithoutPages();
        QTest::newRow("not a PDF") << QByteArray("%PDF-1.4\nthis is no document");
    }

    void anUnusablePdfLeavesNothingBehind() {
        QFETCH(QByteArray, content);
        DocumentScene scene({content});
        QQuickItem *view = scene.show(scene.ids[0]);
        QVERIFY(view);
        LocalDocumentLoader *loader = DocumentScene::loader(view);
        QVERIFY(settled(loader));
        QCOMPARE(loader->failure(), damaged);
        QCOMPARE(loader->source(), QUrl());
        QVERIFY(StoreHarness::plainCopies().isEmpty());
        QVERIFY(scene.page.settle());
        QCOMPARE(FOUND(scene.page.find(QStringLiteral("documentFailure")))->property("text").toString(),
                 damaged);
        QVERIFY(!scene.page.find(QStringLiteral("pdfSurface")));
        // The failure stays in the view: the store's alert is not troubled.
        QCOMPARE(scene.store->error(), std::nullopt);
    }

    void theStoreRefusesWhatIsNotOnTheRoster_data() {
        QTest::addColumn<QString>("person");
        QTest::addColumn<bool>("known");
        QTest::newRow("a document the person does not have") << "a-room" << false;
        QTest::newRow("a person without documents") << "a-waiting" << true;
        QTest::newRow("a person on no roster") << "nobody" << true;
    }

    void theStoreRefusesWhatIsNotOnTheRoster() {
        QFETCH(QString, person);
        QFETCH(bool, known);
        DocumentScene scene({MediaFixtures::pdf(QStringLiteral("Scene"))});
        // Refusal depends on the pair of person and document: an id that is really saved for
        // "a-room" is still refused for anyone else, with the same message as an unknown id.
        QQuickItem *view = scene.show(known ? scene.ids[0] : Text::newUuid(), person);
        QVERIFY(view);
        LocalDocumentLoader *loader = DocumentScene::loader(view);
        QVERIFY(settled(loader));
        QCOMPARE(loader->failure(),
                 QStringLiteral("This item is outside the current account or production."));
        QVERIFY(StoreHarness::plainCopies().isEmpty());
        QCOMPARE(scene.store->error(), std::nullopt);
    }

    void leavingWhileTheCopyIsMadeLeavesNothingBehind() {
        DocumentScene scene({pdfOfPages(2)});
        auto loader = std::make_unique<LocalDocumentLoader>();
        // No QML engine creates this loader, so the test makes the engine's calls itself, with the
        // properties set between classBegin and componentComplete.
        loader->classBegin();
        loader->setStore(scene.store);
        loader->setPersonId(QStringLiteral("a-room"));
        loader->setDocumentId(scene.ids[0]);
        loader->componentComplete();
        // Proves the load is under way; otherwise destroying the loader would test nothing.
        QVERIFY(loader->loading());
        loader.reset();
        // The store hands the copy over once it is made; nobody wants it by then.
        QVERIFY(QTest::qWaitFor([&] { return !scene.store->playbackFiles().isEmpty(); }, 30000));
        QVERIFY(StoreHarness::plainCopies().isEmpty());
    }
};

QTEST_MAIN(DocumentTest)

#include "tst_app_document.moc"
