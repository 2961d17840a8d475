/*
 * Turns a file dialog shown by QML into a coroutine that callers can await. ask() stores the
 * question, opens the pending answer and signals; the dialog then reads its title, filters and
 * folder from here and ends in choose() or cancel(), which both go through answer() to wake the
 * caller. The properties are worked out from m_saving and m_proposedName, which keep their values
 * after an answer until the next question replaces them.
 */
#include "MovieFilePanel.h"

#include "ChosenFile.h"

#include <QCoroFuture>
#include <QDir>

MovieFilePanel::MovieFilePanel(QObject *parent)
    : QObject(parent) {}

MovieFilePanel::~MovieFilePanel() {
    // Whoever waits must not be left with a future that never finishes.
    m_answer.resume(std::nullopt);
}

QString MovieFilePanel::title() const {
    return m_saving ? QStringLiteral("Save a copy of the recording") : QStringLiteral("Import a recording");
}

QStringList MovieFilePanel::nameFilters() const {
    return {m_saving ? saveType(m_proposedName).nameFilter : openFilter()};
}

QString MovieFilePanel::defaultSuffix() const {
    return m_saving ? saveType(m_proposedName).suffix : QString();
}

int MovieFilePanel::kind() const {
    return m_saving ? DialogFolders::Copies : DialogFolders::Recordings;
}

QUrl MovieFilePanel::folder() const {
    return QUrl::fromLocalFile(DialogFolders::folder(DialogFolders::Kind(kind())));
}

QUrl MovieFilePanel::proposedFile() const {
    if (!m_saving)
        return {};
    return QUrl::fromLocalFile(QDir(folder().toLocalFile()).filePath(m_proposedName));
}

MovieFilePanel::SaveType MovieFilePanel::saveType(const QString &proposedName) {
    if (proposedName.endsWith(QLatin1String(".mov")))
        return {QStringLiteral("QuickTime movie (*.mov)"), QStringLiteral("mov")};
    return {QStringLiteral("MPEG-4 movie (*.mp4)"), QStringLiteral("mp4")};
}

QString MovieFilePanel::openFilter() {
    // Some desktops' dialogs match letter case as written, so both cases of each extension are listed.
    return QStringLiteral("Movies (*.mp4 *.MP4 *.m4v *.M4V *.mov *.MOV *.qt *.QT)");
}

QCoro::Task<std::optional<QString>> MovieFilePanel::chooseMovie() {
    return ask(false, QString());
}

QCoro::Task<std::optional<QString>> MovieFilePanel::chooseSaveLocation(QString proposedName) {
    return ask(true, std::move(proposedName));
}

QCoro::Task<std::optional<QString>> MovieFilePanel::ask(bool saving, QString proposedName) {
    // Leaves before m_saving and m_proposedName are touched, so the question already open keeps
    // its own texts.
    if (m_answer.isPending())
        co_return std::nullopt;
    m_saving = saving;
    m_proposedName = std::move(proposedName);
    // The answer is pending before the signal goes out: `open` reads that state, and a slot may
    // answer at once.
    QFuture<std::optional<QString>> answer = m_answer.begin();
    emit openChanged();
    co_return co_await answer;
}

void MovieFilePanel::choose(const QUrl &file) {
    const QString path = ChosenFile::localPath(file);
    if (path.isEmpty()) {
        cancel();
        return;
    }
    answer(path);
}

void MovieFilePanel::cancel() {
    answer(std::nullopt);
}

void MovieFilePanel::answer(std::optional<QString> path) {
    if (m_answer.resume(std::move(path)))
        emit openChanged();
}
