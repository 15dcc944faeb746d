// KDE's global shortcut service read over the session bus (GDBus), GNOME's
// keybindings read through GSettings: both from GIO.

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Console.h"
#include "platform/DesktopShortcuts.h"

namespace qv::platform {

namespace {

struct TObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct TVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct TSchemaUnref {
  void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct TSchemaKeyUnref {
  void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};
struct TStrvFree {
  void operator()(gchar** strings) const { g_strfreev(strings); }
};
using TConnection = std::unique_ptr<GDBusConnection, TObjectUnref>;
using TSettings = std::unique_ptr<GSettings, TObjectUnref>;
using TVariant = std::unique_ptr<GVariant, TVariantUnref>;
using TSchema = std::unique_ptr<GSettingsSchema, TSchemaUnref>;
using TSchemaKey = std::unique_ptr<GSettingsSchemaKey, TSchemaKeyUnref>;
using TStrings = std::unique_ptr<gchar*, TStrvFree>;

std::string Variable(const char* name) {
  std::string value;
  ReadEnvironmentVariable(name, value);
  return value;
}

// The session bus, found without ever starting one: asked for "the session
// bus", GIO launches a bus of its own where the session has none.
std::string SessionBusAddress() {
  const std::string address = Variable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.empty()) return address;
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  if (runtime.empty()) return {};
  const std::string socket = runtime + "/bus";
  struct stat info {};
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string found = std::string("unix:path=") + escaped;
  g_free(escaped);
  return found;
}

std::string TakeMessage(GError*& error) {
  std::string message = error ? error->message : "no answer";
  g_clear_error(&error);
  return message;
}

// ------------------------------------------------------------------ KDE

constexpr const char* KdeService = "org.kde.kglobalaccel";
// A service that hangs must not hang the run for long.
constexpr int CallTimeoutMs = 5000;

// Calls without starting the service: reading must leave the session as it was.
TVariant Call(GDBusConnection* bus, const char* service, const char* object, const char* interface, const char* method,
              GVariant* parameters, const char* replyType, std::string& problem) {
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, service, object, interface, method, parameters, G_VARIANT_TYPE(replyType),
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, CallTimeoutMs, nullptr, &error);
  if (!reply) problem = TakeMessage(error);
  return TVariant(reply);
}

void ReadComponent(GDBusConnection* bus, const char* path, TKdeShortcutReading& reading) {
  std::string problem;
  const TVariant infos = Call(bus, KdeService, path, "org.kde.kglobalaccel.Component", "allShortcutInfos", nullptr,
                              "(a(ssssssaiai))", problem);
  if (!infos) {
    reading.Problems.push_back(std::string(path) + ": " + problem);
    return;
  }
  GVariantIter* list = nullptr;
  g_variant_get(infos.get(), "(a(ssssssaiai))", &list);
  // Action, component and context, each by its unique and its friendly name.
  const gchar *action = nullptr, *actionName = nullptr, *component = nullptr, *componentName = nullptr;
  const gchar *context = nullptr, *contextName = nullptr;
  GVariantIter* keys = nullptr;
  GVariantIter* defaultKeys = nullptr;
  while (g_variant_iter_loop(list, "(&s&s&s&s&s&saiai)", &action, &actionName, &component, &componentName, &context,
                             &contextName, &keys, &defaultKeys)) {
    TKdeShortcut shortcut;
    shortcut.ComponentName = *componentName ? componentName : component;
    shortcut.ActionName = *actionName ? actionName : action;
    gint32 key = 0;
    while (g_variant_iter_next(keys, "i", &key)) shortcut.Keys.push_back(key);
    reading.Shortcuts.push_back(std::move(shortcut));
  }
  g_variant_iter_free(list);
}

// ------------------------------------------------------------------ GNOME

constexpr const char* KeybindingSchemas[] = {
    "org.gnome.desktop.wm.keybindings",
    "org.gnome.shell.keybindings",
    "org.gnome.mutter.keybindings",
    "org.gnome.mutter.wayland.keybindings",
    "org.gnome.settings-daemon.plugins.media-keys",
};
// The media keys' list of custom keybindings, each at a path of its own.
constexpr std::string_view CustomListKey = "custom-keybindings";
constexpr const char* CustomSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

// GNOME's own settings (dconf) watch the session bus, where GIO would start a
// bus if there were none; without a session and without a settings back end
// named for the purpose there are no GNOME settings to read.
bool SettingsReadable() { return !Variable("GSETTINGS_BACKEND").empty() || !SessionBusAddress().empty(); }

bool HasKeyOfType(GSettingsSchema* schema, const char* key, const GVariantType* type) {
  if (!g_settings_schema_has_key(schema, key)) return false;
  const TSchemaKey info(g_settings_schema_get_key(schema, key));
  return g_variant_type_equal(g_settings_schema_key_get_value_type(info.get()), type);
}

std::string StringOf(GSettings* settings, GSettingsSchema* schema, const char* key) {
  if (!HasKeyOfType(schema, key, G_VARIANT_TYPE_STRING)) return {};
  gchar* value = g_settings_get_string(settings, key);
  std::string text = value;
  g_free(value);
  return text;
}

std::vector<std::string> StringsOf(GSettings* settings, const char* key) {
  const TStrings values(g_settings_get_strv(settings, key));
  std::vector<std::string> strings;
  for (gchar** value = values.get(); *value; ++value) strings.emplace_back(*value);
  return strings;
}

// GSettings refuses (and complains about) a path that is not "/.../".
bool IsSettingsPath(std::string_view path) {
  return path.size() >= 2 && path.front() == '/' && path.back() == '/' && path.find("//") == std::string_view::npos;
}

void ReadCustomKeybindings(GSettingsSchemaSource* source, GSettings* mediaKeys, TGnomeKeybindingReading& reading) {
  const TSchema schema(g_settings_schema_source_lookup(source, CustomSchema, TRUE));
  if (!schema) return;
  for (const std::string& path : StringsOf(mediaKeys, std::string(CustomListKey).c_str())) {
    if (!IsSettingsPath(path)) {
      reading.Problems.push_back(std::string(CustomSchema) + ": \"" + path + "\" is no settings path; skipped");
      continue;
    }
    const TSettings settings(g_settings_new_full(schema.get(), nullptr, path.c_str()));
    TGnomeKeybinding binding;
    binding.Schema = std::string(CustomSchema) + ":" + path;
    binding.Key = "binding";
    binding.What = StringOf(settings.get(), schema.get(), "name");
    binding.Command = StringOf(settings.get(), schema.get(), "command");
    binding.Accelerators = {StringOf(settings.get(), schema.get(), "binding")};
    reading.Keybindings.push_back(std::move(binding));
  }
}

void ReadSchema(GSettingsSchemaSource* source, GSettingsSchema* schema, TGnomeKeybindingReading& reading) {
  const std::string id = g_settings_schema_get_id(schema);
  const TSettings settings(g_settings_new_full(schema, nullptr, nullptr));
  const TStrings names(g_settings_schema_list_keys(schema));
  std::vector<std::string> keys;
  for (gchar** name = names.get(); *name; ++name) keys.emplace_back(*name);
  // In the schema's order of names, not the order GSettings happens to keep.
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    if (key == CustomListKey || !HasKeyOfType(schema, key.c_str(), G_VARIANT_TYPE_STRING_ARRAY)) continue;
    const TSchemaKey info(g_settings_schema_get_key(schema, key.c_str()));
    const gchar* summary = g_settings_schema_key_get_summary(info.get());
    TGnomeKeybinding binding;
    binding.Schema = id;
    binding.Key = key;
    binding.What = summary ? summary : "";
    binding.Accelerators = StringsOf(settings.get(), key.c_str());
    reading.Keybindings.push_back(std::move(binding));
  }
  if (HasKeyOfType(schema, std::string(CustomListKey).c_str(), G_VARIANT_TYPE_STRING_ARRAY)) {
    ReadCustomKeybindings(source, settings.get(), reading);
  }
}

class TGioDesktopShortcuts final : public IDesktopShortcuts {
 public:
  TKdeShortcutReading KdeShortcuts() override {
    TKdeShortcutReading reading;
    const std::string address = SessionBusAddress();
    if (address.empty()) return reading;
    GError* error = nullptr;
    const TConnection bus(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    // A bus that cannot be reached is no bus.
    if (!bus) {
      g_clear_error(&error);
      return reading;
    }
    std::string problem;
    const TVariant owned = Call(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "NameHasOwner", g_variant_new("(s)", KdeService), "(b)", problem);
    gboolean running = FALSE;
    if (owned) g_variant_get(owned.get(), "(b)", &running);
    if (!running) return reading;
    reading.Found = true;
    const TVariant components =
        Call(bus.get(), KdeService, "/kglobalaccel", "org.kde.KGlobalAccel", "allComponents", nullptr, "(ao)", problem);
    if (!components) {
      reading.Problems.push_back(std::string(KdeService) + ": " + problem);
      return reading;
    }
    GVariantIter* paths = nullptr;
    g_variant_get(components.get(), "(ao)", &paths);
    const gchar* path = nullptr;
    while (g_variant_iter_next(paths, "&o", &path)) ReadComponent(bus.get(), path, reading);
    g_variant_iter_free(paths);
    return reading;
  }

  TGnomeKeybindingReading GnomeKeybindings() override {
    TGnomeKeybindingReading reading;
    if (!SettingsReadable()) return reading;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return reading;
    for (const char* id : KeybindingSchemas) {
      const TSchema schema(g_settings_schema_source_lookup(source, id, TRUE));
      if (!schema) continue;
      reading.Found = true;
      ReadSchema(source, schema.get(), reading);
    }
    return reading;
  }
};

}  // namespace

IDesktopShortcuts& NativeDesktopShortcuts() {
  static TGioDesktopShortcuts shortcuts;
  return shortcuts;
}

}  // namespace qv::platform
