// libsecret (through gio) uses `signals` as a member name, which Qt defines as a macro: include it first.
#include <libsecret/secret.h>

#include "Keyring.h"

#include "KeyringError.h"

#include <memory>

namespace {

// Generic password items: matched on service and account alone, never on a schema name.
const SecretSchema schema = {
    "org.freedesktop.Secret.Generic",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SecretSchemaAttributeType(0)},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

struct ErrorSlot {
    GError *error = nullptr;
    ~ErrorSlot() {
        if (error)
            g_error_free(error);
    }
    GError **operator&() { return &error; }

    // Throws the error held, or one with `fallback` when the call failed without saying why.
    [[noreturn]] void raise(const char *what, int fallback) const {
        if (error)
            throw KeyringError(error->code, std::string(what) + ": " + error->message);
        throw KeyringError(fallback, std::string(what) + ".");
    }
};

template <class T, void (*Free)(T *)> struct Deleter {
    void operator()(T *p) const { Free(p); }
};
void unrefObject(SecretService *p) {
    g_object_unref(p);
}
void unrefValue(SecretValue *p) {
    secret_value_unref(p);
}
void freeTable(GHashTable *p) {
    g_hash_table_unref(p);
}
void freeItems(GList *p) {
    g_list_free_full(p, g_object_unref);
}
void freeList(GList *p) {
    g_list_free(p);
}

using Service = std::unique_ptr<SecretService, Deleter<SecretService, unrefObject>>;
using Value = std::unique_ptr<SecretValue, Deleter<SecretValue, unrefValue>>;
using Table = std::unique_ptr<GHashTable, Deleter<GHashTable, freeTable>>;
using Items = std::unique_ptr<GList, Deleter<GList, freeItems>>;
using List = std::unique_ptr<GList, Deleter<GList, freeList>>;

Service connect() {
    ErrorSlot error;
    Service service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service)
        error.raise("The Secret Service is not available", -1);
    return service;
}

// The attribute table borrows the UTF-8 texts, which must outlive it.
struct Attributes {
    QByteArray service;
    QByteArray account;
    Table table{g_hash_table_new(g_str_hash, g_str_equal)};

    Attributes(const QString &serviceName, const QString &accountName)
        : service(serviceName.toUtf8())
        , account(accountName.toUtf8()) {
        g_hash_table_insert(table.get(), const_cast<char *>("service"), service.data());
        g_hash_table_insert(table.get(), const_cast<char *>("account"), account.data());
    }
};

} // namespace

void Keyring::store(const QString &service, const QString &account, const QByteArray &value) {
    Service connection = connect();
    Attributes attributes(service, account);
    Value secret(secret_value_new(value.constData(), value.size(), "application/octet-stream"));
    ErrorSlot error;
    // The item is created in the default collection, or its value replaced in place when it exists.
    if (!secret_service_store_sync(connection.get(), &schema, attributes.table.get(),
                                   SECRET_COLLECTION_DEFAULT, attributes.account.constData(), secret.get(),
                                   nullptr, &error))
        error.raise("The keyring refused to store the item", -1);
}

std::optional<QByteArray> Keyring::lookup(const QString &service, const QString &account) {
    Service connection = connect();
    Attributes attributes(service, account);
    ErrorSlot error;
    // Search without unlocking first, so that a locked item is told apart from a missing one.
    Items items(secret_service_search_sync(connection.get(), &schema, attributes.table.get(),
                                           SECRET_SEARCH_ALL, nullptr, &error));
    if (error.error)
        error.raise("The keyring could not be searched", -1);
    if (!items)
        return std::nullopt;

    auto *item = SECRET_ITEM(items->data);
    if (secret_item_get_locked(item)) {
        List wanted(g_list_append(nullptr, item));
        GList *unlocked = nullptr;
        ErrorSlot unlockError;
        const int count =
            secret_service_unlock_sync(connection.get(), wanted.get(), nullptr, &unlocked, &unlockError);
        g_list_free_full(unlocked, g_object_unref);
        if (count < 1)
            unlockError.raise("The keyring item is locked", SECRET_ERROR_IS_LOCKED);
    }
    ErrorSlot loadError;
    if (!secret_item_load_secret_sync(item, nullptr, &loadError))
        loadError.raise("The keyring item could not be read", -1);
    Value secret(secret_item_get_secret(item));
    if (!secret)
        throw KeyringError(0, "The keyring item holds no value.");
    gsize length = 0;
    const gchar *bytes = secret_value_get(secret.get(), &length);
    return QByteArray(bytes, qsizetype(length));
}

void Keyring::erase(const QString &service, const QString &account) {
    Service connection = connect();
    Attributes attributes(service, account);
    ErrorSlot error;
    // A missing item is not an error: clear reports it as "nothing removed" without an error.
    if (!secret_service_clear_sync(connection.get(), &schema, attributes.table.get(), nullptr, &error) &&
        error.error)
        error.raise("The keyring item could not be removed", -1);
}
