/*
 * Saves profile edits and fetches the portrait, both through the same service path. An edit from
 * QML is laid over the stored profile, compared with it, kept as a draft, sent, and replaced by
 * what the service returns; a rehearsal stops at the local copy. The portrait is read separately
 * and fails silently. Both coroutines take a session before their first request and test it after
 * waiting, because the workspace may have been closed or replaced meanwhile.
 */
#include "DudidirStore.h"

#include "RecordVariant.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString profilePath = QStringLiteral("/users/profile");

} // namespace

QCoro::Task<> DudidirStore::saveProfile(Profile edited) {
    if (m_busy || !m_workspace)
        co_return;
    setBusy(true);
    const Session asked = session();
    std::exception_ptr failure;
    // A refused edit stored nothing, so its notice must not claim that a draft is kept.
    bool refused = false;
    try {
        QMap<QString, QString> changes;
        try {
            changes = edited.changes(m_workspace->profile);
        } catch (...) {
            refused = true;
            throw;
        }
        if (changes.isEmpty()) {
            setNotice(QStringLiteral("Your profile is up to date."));
            setBusy(false);
            co_return;
        }
        // Stored before the request goes out, so a failed send leaves the edit in the draft, as
        // the notice at the end tells the user.
        change([&](Workspace &workspace) { workspace.profileDraft = edited; });
        if (m_workspace->rehearsal) {
            change([&](Workspace &workspace) {
                workspace.profile = edited;
                workspace.profileDraft.reset();
            });
            setNotice(QStringLiteral("Rehearsal profile saved locally"));
            setBusy(false);
            co_return;
        }

        QJsonObject body;
        for (auto field = changes.cbegin(); field != changes.cend(); ++field)
            body.insert(field.key(), field.value());
        co_await m_api->request(profilePath, std::nullopt, QStringLiteral("PUT"), body);
        // The reply to the PUT is ignored: the profile is read back, and the service's version,
        // not the edit, becomes the stored one.
        const QJsonValue reply = co_await m_api->request(profilePath, std::nullopt, QStringLiteral("GET"));
        asked.check();
        Profile confirmed = DudidirAPI::profile(DudidirAPI::object(reply));
        // The service's profile carries no portrait: the stored one stays.
        confirmed.photoData = m_workspace ? m_workspace->profile.photoData : std::nullopt;
        change([&](Workspace &workspace) {
            workspace.profile = confirmed;
            workspace.profileDraft.reset();
        });
        setNotice(QStringLiteral("Profile saved to ORV"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Tested before handle, because a 401 or 403 there revokes access and would close a workspace
    // that the old request has nothing to do with.
    if (asked.gone())
        co_return;
    if (failure) {
        handle(failure);
        if (!refused)
            setNotice(QStringLiteral(
                "Your profile draft is saved on this device. Reconnect and save to send it to ORV."));
    }
    setBusy(false);
}

void DudidirStore::startSaveProfile(const QVariantMap &edited) {
    if (!m_workspace)
        return;
    // Starting from the stored fields keeps whatever the form does not edit. Only editable keys
    // holding a string are taken over, so a missing key or a number leaves the stored value, while
    // an empty string replaces it.
    QVariantMap fields = RecordVariant::map(m_workspace->profile);
    for (const QString &key : Profile::editableKeys()) {
        const QVariant value = edited.value(key);
        if (value.typeId() == QMetaType::QString)
            fields.insert(key, value);
    }
    Profile profile;
    try {
        profile = Json::decode<Profile>(QJsonDocument(QJsonObject::fromVariantMap(fields)).toJson());
    } catch (...) {
        handle(std::current_exception());
        return;
    }
    saveProfile(std::move(profile));
}

QCoro::Task<> DudidirStore::refreshPortrait() {
    if (!m_workspace)
        co_return;
    const QString owner = m_workspace->ownerId;
    if (m_workspace->rehearsal || m_workspace->publicDisplay)
        co_return;
    const Session asked = session();
    std::optional<QByteArray> image;
    try {
        const QJsonValue reply = co_await m_api->request(profilePath, std::nullopt, QStringLiteral("GET"));
        if (!asked.current())
            co_return;
        QJsonObject profile = DudidirAPI::object(reply);
        const QJsonObject data = DudidirAPI::object(profile.value(QLatin1String("data")));
        // The avatar may sit at the top level or inside "data"; a "data" object with content wins.
        if (!data.isEmpty())
            profile = data;
        QCoro::Task<std::optional<QByteArray>> fetch =
            m_api->photo(DudidirAPI::text(profile.value(QLatin1String("avatar"))), std::nullopt);
        image = co_await fetch;
    } catch (...) {
        // The portrait is a nicety: it stays as it was.
        co_return;
    }
    // The photo fetch is a second wait, so session, owner and vault are tested again before the
    // image is written into the workspace.
    if (!image || !asked.current() || !m_workspace || m_workspace->ownerId != owner || !m_vault)
        co_return;
    try {
        change([&](Workspace &workspace) { workspace.profile.photoData = *image; });
    } catch (...) {
        // The portrait arrives again on the next start.
    }
}

QVariant DudidirStore::qmlProfileDraft() const {
    return m_workspace ? RecordVariant::optional(m_workspace->profileDraft) : QVariant::fromValue(nullptr);
}
