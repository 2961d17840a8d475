// GLib's headers use "signals" as a name, so they come before Qt's, which define it as a keyword.
#include <gio/gio.h>

#include "ReducedMotion.h"

namespace {
const char *const schema = "org.gnome.desktop.interface";
const char *const key = "enable-animations";
} // namespace

ReducedMotion::ReducedMotion(QObject *parent)
    : QObject(parent) {
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    GSettingsSchema *found = source ? g_settings_schema_source_lookup(source, schema, TRUE) : nullptr;
    if (!found)
        return;
    const bool hasKey = g_settings_schema_has_key(found, key);
    g_settings_schema_unref(found);
    if (!hasKey)
        return;
    m_settings = g_settings_new(schema);
    // The change arrives on the main thread: Qt runs GLib's main context there.
    m_handler = g_signal_connect(m_settings, "changed::enable-animations", G_CALLBACK(settingChanged), this);
    read();
}

ReducedMotion::~ReducedMotion() {
    if (m_settings) {
        g_signal_handler_disconnect(m_settings, m_handler);
        g_object_unref(m_settings);
    }
}

void ReducedMotion::settingChanged(GSettings *, const char *, void *self) {
    static_cast<ReducedMotion *>(self)->read();
}

void ReducedMotion::read() {
    const bool active = !g_settings_get_boolean(m_settings, key);
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
}
