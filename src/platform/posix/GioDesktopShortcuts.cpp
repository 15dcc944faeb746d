// KDE's global shortcut service read over the session bus (GDBus), the
// keybindings in the settings of GNOME, Cinnamon, MATE and Budgie and the
// global shortcuts that programs registered with GNOME read through
// GSettings: all from GIO.

#include <dlfcn.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Console.h"
#include "platform/DesktopShortcuts.h"

namespace qv::platform {

namespace {

// GIO is loaded, not linked: only a run that has a registry to ask needs it,
// and loading it with the ten libraries it brings cost every run of the
// command line some 4 ms of its start. Where it is not installed, both
// registries are simply absent.
#define QV_GIO_FUNCTIONS(X)                 \
  X(g_clear_error)                          \
  X(g_dbus_address_escape_value)            \
  X(g_dbus_connection_call_sync)            \
  X(g_dbus_connection_new_for_address_sync) \
  X(g_free)                                 \
  X(g_main_context_iteration)               \
  X(g_object_unref)                         \
  X(g_settings_get_string)                  \
  X(g_settings_get_strv)                    \
  X(g_settings_get_value)                   \
  X(g_settings_new_full)                    \
  X(g_settings_schema_get_id)               \
  X(g_settings_schema_get_key)              \
  X(g_settings_schema_has_key)              \
  X(g_settings_schema_key_get_summary)      \
  X(g_settings_schema_key_get_value_type)   \
  X(g_settings_schema_key_unref)            \
  X(g_settings_schema_list_keys)            \
  X(g_settings_schema_source_get_default)   \
  X(g_settings_schema_source_lookup)        \
  X(g_settings_schema_unref)                \
  X(g_strfreev)                             \
  X(g_variant_get)                          \
  X(g_variant_iter_free)                    \
  X(g_variant_iter_loop)                    \
  X(g_variant_iter_next)                    \
  X(g_variant_lookup)                       \
  X(g_variant_new)                          \
  X(g_variant_type_equal)                   \
  X(g_variant_unref)

struct TGio {
#define QV_GIO_POINTER(name) decltype(&::name) name = nullptr;
  QV_GIO_FUNCTIONS(QV_GIO_POINTER)
#undef QV_GIO_POINTER
};

// GIO's functions, or null where it cannot be loaded; loaded once, then kept.
const TGio* LoadGio() {
  static const std::optional<TGio> loaded = []() -> std::optional<TGio> {
    void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    TGio gio;
    bool complete = true;
#define QV_GIO_RESOLVE(name)                                              \
  gio.name = reinterpret_cast<decltype(gio.name)>(dlsym(library, #name)); \
  complete = complete && gio.name;
    QV_GIO_FUNCTIONS(QV_GIO_RESOLVE)
#undef QV_GIO_RESOLVE
    if (complete) return gio;
    dlclose(library);
    return std::nullopt;
  }();
  return loaded ? &*loaded : nullptr;
}

// Only once LoadGio() has succeeded.
const TGio& Gio() { return *LoadGio(); }

struct TObjectUnref {
  void operator()(gpointer object) const { Gio().g_object_unref(object); }
};
struct TVariantUnref {
  void operator()(GVariant* value) const { Gio().g_variant_unref(value); }
};
struct TSchemaUnref {
  void operator()(GSettingsSchema* schema) const { Gio().g_settings_schema_unref(schema); }
};
struct TSchemaKeyUnref {
  void operator()(GSettingsSchemaKey* key) const { Gio().g_settings_schema_key_unref(key); }
};
struct TStrvFree {
  void operator()(gchar** strings) const { Gio().g_strfreev(strings); }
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

// The user's bus socket, $XDG_RUNTIME_DIR/bus, where there is one.
std::string UserBusSocket() {
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  if (runtime.empty()) return {};
  const std::string socket = runtime + "/bus";
  struct stat info {};
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
  return socket;
}

// The session bus is found without ever starting one: asked for "the session
// bus", GIO launches a bus of its own where the session has none.
bool HasSessionBus() { return !Variable("DBUS_SESSION_BUS_ADDRESS").empty() || !UserBusSocket().empty(); }

std::string SessionBusAddress() {
  const std::string address = Variable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.empty()) return address;
  const std::string socket = UserBusSocket();
  if (socket.empty()) return {};
  gchar* escaped = Gio().g_dbus_address_escape_value(socket.c_str());
  std::string found = std::string("unix:path=") + escaped;
  Gio().g_free(escaped);
  return found;
}

std::string TakeMessage(GError*& error) {
  std::string message = error ? error->message : "no answer";
  Gio().g_clear_error(&error);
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
  GVariant* reply = Gio().g_dbus_connection_call_sync(bus, service, object, interface, method, parameters,
                                                      reinterpret_cast<const GVariantType*>(replyType),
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
  Gio().g_variant_get(infos.get(), "(a(ssssssaiai))", &list);
  // Action, component and context, each by its unique and its friendly name.
  const gchar *action = nullptr, *actionName = nullptr, *component = nullptr, *componentName = nullptr;
  const gchar *context = nullptr, *contextName = nullptr;
  GVariantIter* keys = nullptr;
  GVariantIter* defaultKeys = nullptr;
  while (Gio().g_variant_iter_loop(list, "(&s&s&s&s&s&saiai)", &action, &actionName, &component, &componentName,
                                   &context, &contextName, &keys, &defaultKeys)) {
    TKdeShortcut shortcut;
    shortcut.ComponentName = *componentName ? componentName : component;
    shortcut.ActionName = *actionName ? actionName : action;
    gint32 key = 0;
    while (Gio().g_variant_iter_next(keys, "i", &key)) shortcut.Keys.push_back(key);
    reading.Shortcuts.push_back(std::move(shortcut));
  }
  Gio().g_variant_iter_free(list);
}

// ------------------------------------------------------------------ settings

// The desktops' own settings (dconf) watch the session bus, where GIO would
// start a bus if there were none; without a session and without a settings
// back end named for the purpose there are no settings to read.
bool SettingsReadable() { return !Variable("GSETTINGS_BACKEND").empty() || HasSessionBus(); }

// dconf's client library, for the one thing that GSettings cannot do: list the
// folders under a settings path (MATE keeps its custom keybindings so, and
// lists them so itself). Loaded only where a desktop asks for that.
struct TDconfClient;  // dconf's DConfClient, a GObject; its headers are not needed
struct TDconf {
  TDconfClient* (*dconf_client_new)() = nullptr;
  gchar** (*dconf_client_list)(TDconfClient* client, const gchar* dir, gint* length) = nullptr;
};

const TDconf* LoadDconf() {
  static const std::optional<TDconf> loaded = []() -> std::optional<TDconf> {
    void* library = dlopen("libdconf.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    TDconf dconf;
    dconf.dconf_client_new = reinterpret_cast<decltype(dconf.dconf_client_new)>(dlsym(library, "dconf_client_new"));
    dconf.dconf_client_list = reinterpret_cast<decltype(dconf.dconf_client_list)>(dlsym(library, "dconf_client_list"));
    if (dconf.dconf_client_new && dconf.dconf_client_list) return dconf;
    dlclose(library);
    return std::nullopt;
  }();
  return loaded ? &*loaded : nullptr;
}

// The folders right under a settings path ("custom0/", ...), sorted; a note
// where dconf is not there to ask.
std::vector<std::string> SettingsFolders(const std::string& folder, std::string& problem) {
  const TDconf* dconf = LoadDconf();
  if (!dconf) {
    problem = "only dconf lists the folders under " + folder + ", and its library (libdconf.so.1) is not installed";
    return {};
  }
  const std::unique_ptr<TDconfClient, TObjectUnref> client(dconf->dconf_client_new());
  if (!client) return {};
  const TStrings names(dconf->dconf_client_list(client.get(), folder.c_str(), nullptr));
  std::vector<std::string> folders;
  for (gchar** name = names.get(); name && *name; ++name) {
    const std::string_view entry = *name;
    if (!entry.empty() && entry.back() == '/') folders.emplace_back(entry);
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

bool HasKeyOfType(GSettingsSchema* schema, const char* key, const GVariantType* type) {
  if (!Gio().g_settings_schema_has_key(schema, key)) return false;
  const TSchemaKey info(Gio().g_settings_schema_get_key(schema, key));
  return Gio().g_variant_type_equal(Gio().g_settings_schema_key_get_value_type(info.get()), type);
}

std::string StringOf(GSettings* settings, GSettingsSchema* schema, const char* key) {
  if (!HasKeyOfType(schema, key, G_VARIANT_TYPE_STRING)) return {};
  gchar* value = Gio().g_settings_get_string(settings, key);
  std::string text = value;
  Gio().g_free(value);
  return text;
}

std::vector<std::string> StringsOf(GSettings* settings, const char* key) {
  const TStrings values(Gio().g_settings_get_strv(settings, key));
  std::vector<std::string> strings;
  for (gchar** value = values.get(); *value; ++value) strings.emplace_back(*value);
  return strings;
}

// A key's accelerators: a list of them (GNOME's, Cinnamon's and Budgie's keys,
// Cinnamon's custom keybindings) or one string (MATE's keys, the custom
// keybindings of GNOME and MATE). Nothing for a key of another type.
std::vector<std::string> AcceleratorsOf(GSettings* settings, GSettingsSchema* schema, const char* key) {
  if (HasKeyOfType(schema, key, G_VARIANT_TYPE_STRING_ARRAY)) return StringsOf(settings, key);
  if (HasKeyOfType(schema, key, G_VARIANT_TYPE_STRING)) return {StringOf(settings, schema, key)};
  return {};
}

// GSettings refuses (and complains about) a path that is not "/.../".
bool IsSettingsPath(std::string_view path) {
  return path.size() >= 2 && path.front() == '/' && path.back() == '/' && path.find("//") == std::string_view::npos;
}

// The settings paths of the custom keybindings: as the list holds them, or
// its names under the folder, or the folders under it.
std::vector<std::string> CustomPaths(GSettingsSchemaSource* source, const TCustomKeybindingPlace& place,
                                     TSettingsKeybindingReading& reading) {
  std::vector<std::string> paths;
  if (place.ListSchema.empty()) {
    std::string problem;
    for (const std::string& folder : SettingsFolders(place.Folder, problem)) paths.push_back(place.Folder + folder);
    if (!problem.empty()) reading.Problems.push_back(place.Schema + ": " + problem + "; not read");
    return paths;
  }
  const TSchema listSchema(Gio().g_settings_schema_source_lookup(source, place.ListSchema.c_str(), TRUE));
  if (!listSchema || !HasKeyOfType(listSchema.get(), place.ListKey.c_str(), G_VARIANT_TYPE_STRING_ARRAY)) return paths;
  const TSettings list(Gio().g_settings_new_full(listSchema.get(), nullptr, nullptr));
  for (const std::string& entry : StringsOf(list.get(), place.ListKey.c_str())) {
    paths.push_back(place.Folder.empty() ? entry : place.Folder + entry + "/");
  }
  return paths;
}

void ReadCustomKeybindings(GSettingsSchemaSource* source, const TCustomKeybindingPlace& place,
                           TSettingsKeybindingReading& reading) {
  if (place.Schema.empty()) return;
  const TSchema schema(Gio().g_settings_schema_source_lookup(source, place.Schema.c_str(), TRUE));
  if (!schema) return;
  reading.Found = true;
  for (const std::string& path : CustomPaths(source, place, reading)) {
    if (!IsSettingsPath(path)) {
      reading.Problems.push_back(place.Schema + ": \"" + path + "\" is no settings path; skipped");
      continue;
    }
    const TSettings settings(Gio().g_settings_new_full(schema.get(), nullptr, path.c_str()));
    TSettingsKeybinding binding;
    binding.Schema = place.Schema + ":" + path;
    binding.Key = "binding";
    binding.What = StringOf(settings.get(), schema.get(), "name");
    binding.Command = StringOf(settings.get(), schema.get(), place.CommandKey.c_str());
    binding.Accelerators = AcceleratorsOf(settings.get(), schema.get(), "binding");
    reading.Keybindings.push_back(std::move(binding));
  }
}

void ReadSchema(GSettingsSchema* schema, const TKeybindingSchemas& schemas, TSettingsKeybindingReading& reading) {
  const std::string id = Gio().g_settings_schema_get_id(schema);
  const GVariantType* keyType = schemas.OneAcceleratorPerKey ? G_VARIANT_TYPE_STRING : G_VARIANT_TYPE_STRING_ARRAY;
  const TSettings settings(Gio().g_settings_new_full(schema, nullptr, nullptr));
  const TStrings names(Gio().g_settings_schema_list_keys(schema));
  std::vector<std::string> keys;
  for (gchar** name = names.get(); *name; ++name) keys.emplace_back(*name);
  // In the schema's order of names, not the order GSettings happens to keep.
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    if (id == schemas.Custom.ListSchema && key == schemas.Custom.ListKey) continue;
    if (!HasKeyOfType(schema, key.c_str(), keyType)) continue;
    const TSchemaKey info(Gio().g_settings_schema_get_key(schema, key.c_str()));
    const gchar* summary = Gio().g_settings_schema_key_get_summary(info.get());
    TSettingsKeybinding binding;
    binding.Schema = id;
    binding.Key = key;
    binding.What = summary ? summary : "";
    binding.Accelerators = AcceleratorsOf(settings.get(), schema, key.c_str());
    reading.Keybindings.push_back(std::move(binding));
  }
}

// ------------------------------------------------------- GNOME global shortcuts

// GNOME 48 and later: the programs that registered shortcuts through the
// portal, and for each its own settings at a path named by its application id.
constexpr const char* GlobalShortcutsSchema = "org.gnome.settings-daemon.global-shortcuts";
constexpr const char* GlobalShortcutsProgramSchema = "org.gnome.settings-daemon.global-shortcuts.application";
constexpr std::string_view GlobalShortcutsPath = "/org/gnome/settings-daemon/global-shortcuts/";
constexpr const char* GlobalShortcutsType = "a(sa{sv})";

void ReadGlobalShortcuts(GSettings* settings, TGnomeGlobalShortcutProgram& program) {
  const TVariant value(Gio().g_settings_get_value(settings, "shortcuts"));
  GVariantIter* list = nullptr;
  Gio().g_variant_get(value.get(), GlobalShortcutsType, &list);
  const gchar* id = nullptr;
  GVariant* properties = nullptr;
  while (Gio().g_variant_iter_loop(list, "(&s@a{sv})", &id, &properties)) {
    TGnomeGlobalShortcut shortcut;
    shortcut.Id = id;
    const gchar* description = nullptr;
    if (Gio().g_variant_lookup(properties, "description", "&s", &description)) shortcut.Description = description;
    gchar** accelerators = nullptr;
    if (Gio().g_variant_lookup(properties, "shortcuts", "^as", &accelerators)) {
      const TStrings owned(accelerators);
      for (gchar** accelerator = accelerators; *accelerator; ++accelerator)
        shortcut.Accelerators.emplace_back(*accelerator);
    }
    program.Shortcuts.push_back(std::move(shortcut));
  }
  Gio().g_variant_iter_free(list);
}

class TGioDesktopShortcuts final : public IDesktopShortcuts {
 public:
  TKdeShortcutReading KdeShortcuts() override {
    TKdeShortcutReading reading;
    if (!HasSessionBus() || !LoadGio()) return reading;
    const std::string address = SessionBusAddress();
    if (address.empty()) return reading;
    GError* error = nullptr;
    const TConnection bus(Gio().g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    // A bus that cannot be reached is no bus.
    if (!bus) {
      Gio().g_clear_error(&error);
      return reading;
    }
    std::string problem;
    const TVariant owned = Call(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "NameHasOwner", Gio().g_variant_new("(s)", KdeService), "(b)", problem);
    gboolean running = FALSE;
    if (owned) Gio().g_variant_get(owned.get(), "(b)", &running);
    if (!running) return reading;
    reading.Found = true;
    const TVariant components =
        Call(bus.get(), KdeService, "/kglobalaccel", "org.kde.KGlobalAccel", "allComponents", nullptr, "(ao)", problem);
    if (!components) {
      reading.Problems.push_back(std::string(KdeService) + ": " + problem);
      return reading;
    }
    GVariantIter* paths = nullptr;
    Gio().g_variant_get(components.get(), "(ao)", &paths);
    const gchar* path = nullptr;
    while (Gio().g_variant_iter_next(paths, "&o", &path)) ReadComponent(bus.get(), path, reading);
    Gio().g_variant_iter_free(paths);
    return reading;
  }

  TSettingsKeybindingReading SettingsKeybindings(const TKeybindingSchemas& schemas) override {
    TSettingsKeybindingReading reading;
    if (!SettingsReadable() || !LoadGio()) return reading;
    GSettingsSchemaSource* source = Gio().g_settings_schema_source_get_default();
    if (!source) return reading;
    for (const std::string& id : schemas.Schemas) {
      const TSchema schema(Gio().g_settings_schema_source_lookup(source, id.c_str(), TRUE));
      if (!schema) continue;
      reading.Found = true;
      ReadSchema(schema.get(), schemas, reading);
    }
    ReadCustomKeybindings(source, schemas.Custom, reading);
    return reading;
  }

  TGnomeGlobalShortcutReading GnomeGlobalShortcuts() override {
    TGnomeGlobalShortcutReading reading;
    if (!SettingsReadable() || !LoadGio()) return reading;
    GSettingsSchemaSource* source = Gio().g_settings_schema_source_get_default();
    if (!source) return reading;
    const TSchema schema(Gio().g_settings_schema_source_lookup(source, GlobalShortcutsSchema, TRUE));
    const TSchema programSchema(Gio().g_settings_schema_source_lookup(source, GlobalShortcutsProgramSchema, TRUE));
    if (!schema || !programSchema) return reading;
    reading.Found = true;
    if (!HasKeyOfType(schema.get(), "applications", G_VARIANT_TYPE_STRING_ARRAY) ||
        !HasKeyOfType(programSchema.get(), "shortcuts", reinterpret_cast<const GVariantType*>(GlobalShortcutsType))) {
      reading.Problems.push_back(std::string(GlobalShortcutsSchema) + ": the schema is not the one known; not read");
      return reading;
    }
    // A settings back end that learns of changes from a file monitor (the key
    // file's) has them waiting in the main context, which nothing else runs
    // here: a program reading again (watch) sees them only once they are taken.
    while (Gio().g_main_context_iteration(nullptr, FALSE)) {
    }
    const TSettings settings(Gio().g_settings_new_full(schema.get(), nullptr, nullptr));
    for (const std::string& appId : StringsOf(settings.get(), "applications")) {
      const std::string path = std::string(GlobalShortcutsPath) + appId + "/";
      if (appId.empty() || appId.find('/') != std::string::npos || !IsSettingsPath(path)) {
        reading.Problems.push_back(std::string(GlobalShortcutsSchema) + " applications: \"" + appId +
                                   "\" is no application id; skipped");
        continue;
      }
      TGnomeGlobalShortcutProgram program;
      program.AppId = appId;
      program.Schema = std::string(GlobalShortcutsProgramSchema) + ":" + path;
      const TSettings programSettings(Gio().g_settings_new_full(programSchema.get(), nullptr, path.c_str()));
      ReadGlobalShortcuts(programSettings.get(), program);
      reading.Programs.push_back(std::move(program));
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
