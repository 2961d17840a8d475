#include "DudidirAPI.h"

#include "AssetPolicy.h"
#include "BackgroundTask.h"
#include "BoundedDownload.h"
#include "DudidirError.h"
#include "NetworkError.h"
#include "PortraitImage.h"

#include <QJsonArray>

#include <algorithm>
#include <exception>

namespace {

// At most this many productions are decided side by side.
constexpr qsizetype admissionGroup = 4;
constexpr qint64 imageLimit = 4'194'304;
constexpr int imageTimeoutMs = 6000;

const QString viewPermission = QStringLiteral("CAN_VIEW_DUDIDIR");
const QString editPermission = QStringLiteral("CAN_EDIT_DUDIDIR");

void ensureSession(const QPointer<DudidirAPI> &client, int epoch) {
    if (!client || client->epoch() != epoch)
        throw DudidirError::changed();
}

void ensureRunning(const CancellationToken &cancelled) {
    if (cancelled.isCancelled())
        throw NetworkError(NetworkError::Kind::cancelled, QStringLiteral("Admission was cancelled."));
}

// The refusals that, while a production without explicit permissions is probed, mean "no access" (from the
// dates probe) or "read-only" (from the user-permissions request).
bool isProbeRefusal(const DudidirError &error) {
    return error.kind() == DudidirError::Kind::refused &&
           (error.status() == 400 || error.status() == 403 || error.status() == 404);
}

// A list of texts; a list holding anything else reads as empty.
QStringList texts(const QJsonValue &value) {
    QStringList found;
    const QJsonArray list = value.toArray();
    for (const QJsonValue &element : list) {
        if (!element.isString())
            return {};
        found.append(element.toString());
    }
    return found;
}

} // namespace

QCoro::Task<DudidirAPI::Admission> DudidirAPI::admit() {
    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;

    const QJsonObject reply = object(co_await request(QStringLiteral("/auth/me"), std::nullopt, "GET"));
    const QJsonObject nested = object(reply.value(QLatin1String("user")));
    const QJsonObject user = nested.isEmpty() ? reply : nested;
    const QString id = text(user.value(QLatin1String("id")));
    if (id.isEmpty() || text(user.value(QLatin1String("email"))).isEmpty())
        throw DudidirError::invalid(QStringLiteral("ORV could not verify this account."));
    if (m_ownerId && *m_ownerId != id)
        throw DudidirError::changed();

    // The portrait loads alongside the productions and is waited for last.
    QCoro::Task<std::optional<QByteArray>> portrait = photo(text(user.value(QLatin1String("avatar"))), {});

    QList<Production> admitted;
    std::exception_ptr failure;
    try {
        const QList<QJsonObject> list =
            items(co_await request(QStringLiteral("/productions"), std::nullopt, "GET"));
        for (qsizetype start = 0; start < list.size(); start += admissionGroup) {
            ensureSession(self, epoch);
            CancellationToken cancelled;
            std::vector<QCoro::Task<std::optional<Production>>> group;
            for (qsizetype i = start; i < std::min(start + admissionGroup, list.size()); ++i)
                group.push_back(admitProduction(list.at(i), epoch, cancelled));
            try {
                for (QCoro::Task<std::optional<Production>> &decision : group) {
                    std::optional<Production> production = co_await decision;
                    if (production)
                        admitted.append(std::move(*production));
                }
            } catch (...) {
                // The others of the group stop at their next check; their outcome is never read.
                cancelled.cancel();
                throw;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing of this admission outlives it: the portrait is waited for before the error leaves.
        co_await portrait;
        std::rethrow_exception(failure);
    }

    Profile profile = DudidirAPI::profile(user);
    profile.photoData = co_await portrait;
    ensureSession(self, epoch);
    m_ownerId = id;

    // Plain code-point order, no locale and no case folding; equal names keep their order.
    // QString compares UTF-16 units, which puts characters beyond U+FFFF before U+E000…U+FFFF.
    std::stable_sort(admitted.begin(), admitted.end(), [](const Production &a, const Production &b) {
        return a.name.toUcs4() < b.name.toUcs4();
    });
    co_return Admission{id, std::move(profile), std::move(admitted)};
}

QCoro::Task<std::optional<Production>> DudidirAPI::admitProduction(QJsonObject item, int epoch,
                                                                   CancellationToken cancelled) {
    QPointer<DudidirAPI> self(this);
    ensureRunning(cancelled);
    ensureSession(self, epoch);

    const QString id = text(item.value(QLatin1String("id")));
    if (id.isEmpty() || id.startsWith(QLatin1String("marketplace")))
        co_return std::nullopt;
    // Only real Booleans exclude; a missing or mistyped member does not.
    const QJsonValue active = item.value(QLatin1String("isActive"));
    const QJsonValue archived = item.value(QLatin1String("isArchived"));
    if ((active.isBool() && !active.toBool()) || (archived.isBool() && archived.toBool()))
        co_return std::nullopt;

    const QStringList permissions = texts(item.value(QLatin1String("permissions")));
    bool edit = permissions.contains(editPermission);
    if (!permissions.isEmpty() && !permissions.contains(viewPermission))
        co_return std::nullopt;

    if (permissions.isEmpty()) {
        // No explicit permissions: reading the production's dates decides whether it may be seen at all.
        try {
            co_await request(QStringLiteral("/session-sheets/dates"), id, "GET");
        } catch (const DudidirError &error) {
            if (!isProbeRefusal(error))
                throw;
            co_return std::nullopt;
        }
        // A decision whose group already failed asks nothing more.
        ensureRunning(cancelled);
        ensureSession(self, epoch);
        try {
            const QJsonObject rights = object(co_await request(
                QStringLiteral("/role-permissions/user-permissions?productionId=") + id, id, "GET"));
            const QString role = text(rights.value(QLatin1String("role")));
            edit = role == QLatin1String("ADMIN") || role == QLatin1String("SUPER_ADMIN") ||
                   texts(rights.value(QLatin1String("productionPermissions"))).contains(editPermission);
        } catch (const DudidirError &error) {
            if (!isProbeRefusal(error))
                throw;
            edit = false;
        }
    }

    ensureRunning(cancelled);
    ensureSession(self, epoch);
    const QJsonObject organization = object(item.value(QLatin1String("organization")));
    Production production(id, text(item.value(QLatin1String("name"))),
                          text(organization.value(QLatin1String("name"))), edit);
    production.organizationLogo = co_await photo(text(organization.value(QLatin1String("logo"))), id);
    ensureSession(self, epoch);
    co_return production;
}

QCoro::Task<std::optional<QByteArray>> DudidirAPI::photo(QString address, std::optional<QString> production) {
    if (address.isEmpty())
        co_return std::nullopt;
    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;

    QUrl url;
    try {
        url = AssetPolicy::address(address, base());
    } catch (const DudidirError &) {
        co_return std::nullopt;
    }
    HttpRequest request;
    request.url = url;
    request.idleTimeout = std::chrono::milliseconds(imageTimeoutMs);
    request.totalTimeout = m_timeouts.total;
    // Our credentials travel only to the service's own image addresses.
    if (AssetPolicy::authenticates(url, base())) {
        if (m_token)
            request.setHeader("Authorization", "Bearer " + m_token->toUtf8());
        if (production && !production->isEmpty())
            request.setHeader("x-production-id", production->toUtf8());
    }

    std::optional<QByteArray> image;
    try {
        BoundedDownload download(imageLimit);
        QByteArray body;
        QCoro::Task<BoundedDownload::Result> fetch = download.download(m_transport, request, body);
        const BoundedDownload::Result result = co_await fetch;
        if (result.status == 200) {
            QCoro::Task<std::optional<QByteArray>> normalizing =
                runInBackground([body = std::move(body)] { return PortraitImage::normalized(body); });
            image = co_await normalizing;
        }
    } catch (...) {
        // A missing, refused, oversized or broken image is simply no image.
        image.reset();
    }
    if (!self || self->m_epoch != epoch)
        co_return std::nullopt;
    co_return image;
}
