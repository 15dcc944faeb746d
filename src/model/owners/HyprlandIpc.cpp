#include "model/owners/HyprlandIpc.h"

#include <optional>

#include "model/owners/ConfigKeyNames.h"
#include "model/owners/IpcJson.h"
#include "model/owners/OwnerParsing.h"
#include "platform/LocalSocket.h"

namespace qv::owners {

namespace {

using TClock = std::chrono::steady_clock;

// A list of objects of plain values.
constexpr int DeepestReply = 2;

// Hyprland's modifier bits (wlroots' order).
constexpr std::uint32_t HyprShift = 1, HyprCaps = 2, HyprCtrl = 4, HyprAlt = 8, HyprMod2 = 16, HyprMod3 = 32,
                        HyprSuper = 64, HyprMod5 = 128;

bool BoolMember(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) return false;
  // "submap_universal" is written as a string.
  if (found->is_string()) return found->get<std::string>() == "true";
  return found->is_boolean() && found->get<bool>();
}

std::optional<std::uint32_t> UnsignedMember(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
  const auto value = found->get<std::uint64_t>();
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string StringOr(const nlohmann::json& object, const char* name) {
  const std::string* value = JsonStringMember(object, name);
  return value ? *value : std::string();
}

// The bind as Hyprland's configuration writes it: "SUPER SHIFT, Q".
std::string Written(const THyprlandBind& bind) {
  static const std::pair<std::uint32_t, const char*> names[] = {
      {HyprSuper, "SUPER"}, {HyprCtrl, "CTRL"}, {HyprAlt, "ALT"},   {HyprShift, "SHIFT"},
      {HyprCaps, "CAPS"},   {HyprMod2, "MOD2"}, {HyprMod3, "MOD3"}, {HyprMod5, "MOD5"}};
  std::string text;
  for (const auto& [bit, name] : names) {
    if (bind.ModMask & bit) text += (text.empty() ? "" : " ") + std::string(name);
  }
  const std::string key = bind.KeyCode != 0 ? "code:" + std::to_string(bind.KeyCode) : bind.Key;
  return text + ", " + key;
}

TDeclaredKeys KeysOf(const THyprlandBind& bind, const TKeyCodeMap& keyCodes) {
  TDeclaredKeys keys;
  if (bind.ModMask & HyprShift) keys.Modifiers.Include(mkShift);
  if (bind.ModMask & HyprCtrl) keys.Modifiers.Include(mkCtrl);
  if (bind.ModMask & HyprAlt) keys.Modifiers.Include(mkAlt);
  if (bind.ModMask & HyprSuper) keys.Modifiers.Include(mkWin);
  // Caps Lock and Num Lock (Mod2) change nothing: the probe tries every lock.
  if (bind.ModMask & HyprMod3) keys.Untested = "MOD3";
  if (bind.ModMask & HyprMod5) keys.Untested = "MOD5";
  if (bind.KeyCode != 0) {
    keys.VirtualKey = keyCodes ? keyCodes(bind.KeyCode) : 0;
  } else {
    keys.VirtualKey = KeysymNameToVirtualKey(bind.Key);
  }
  return keys;
}

bool IsMouseKey(const std::string& key) { return key.rfind("mouse", 0) == 0; }

// What the bind does: its description, the command it runs, the shortcut a
// program registered for it, or the dispatcher with its argument.
std::string ProgramOf(const THyprlandBind& bind, const THyprlandGlobalShortcuts& registered) {
  if (!bind.Description.empty()) return bind.Description;
  if (bind.Dispatcher == "exec" || bind.Dispatcher == "execr") return CommandText(bind.Argument);
  if (bind.Dispatcher == "global") {
    for (const auto& [name, description] : registered.Shortcuts) {
      if (name == bind.Argument) return description.empty() ? name : name + " (" + description + ")";
    }
  }
  return CommandText(bind.Dispatcher + " " + bind.Argument);
}

}  // namespace

std::vector<std::string> HyprlandSocketPaths(const std::string& runtimeFolder, const std::string& signature) {
  std::vector<std::string> paths;
  if (signature.empty()) return paths;
  if (!runtimeFolder.empty()) paths.push_back(runtimeFolder + "/hypr/" + signature + "/.socket.sock");
  paths.push_back("/tmp/hypr/" + signature + "/.socket.sock");
  return paths;
}

THyprlandReply HyprlandRequest(const std::string& socket, std::string_view request, TClock::time_point deadline) {
  THyprlandReply reply;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
  if (left.count() <= 0) {
    reply.Problem = "no reply in time";
    return reply;
  }
  std::string error;
  const std::unique_ptr<platform::ILocalConnection> connection = platform::LocalSockets().Connect(socket, left, error);
  if (!connection) {
    reply.Problem = "no connection: " + error;
    return reply;
  }
  if (!connection->Send(request)) {
    reply.Problem = "the request could not be sent";
    return reply;
  }
  if (!connection->ReceiveUntilClosed(MaxHyprlandReply, reply.Payload)) {
    reply.Problem = reply.Payload.size() > MaxHyprlandReply ? "the reply is longer than the reader takes"
                    : reply.Payload.empty()                 ? "no reply in time"
                                                            : "the reply is cut short";
    reply.Payload.clear();
  }
  return reply;
}

THyprlandBinds ParseHyprlandBinds(std::string_view json) {
  THyprlandBinds result;
  const std::optional<nlohmann::json> reply = ParseShallowJson(json, DeepestReply);
  if (!reply || !reply->is_array()) {
    result.Problem = reply ? "the binds' reply holds no list" : "the binds' reply is no JSON";
    return result;
  }
  for (const nlohmann::json& entry : *reply) {
    const std::optional<std::uint32_t> modMask = entry.is_object() ? UnsignedMember(entry, "modmask") : std::nullopt;
    const std::string* key = JsonStringMember(entry, "key");
    if (!modMask || !key) {
      ++result.Unreadable;
      continue;
    }
    THyprlandBind bind;
    bind.ModMask = *modMask;
    bind.Key = *key;
    bind.KeyCode = UnsignedMember(entry, "keycode").value_or(0);
    bind.Submap = StringOr(entry, "submap");
    bind.EverySubmap = BoolMember(entry, "submap_universal");
    bind.Mouse = BoolMember(entry, "mouse");
    bind.CatchAll = BoolMember(entry, "catch_all");
    bind.Dispatcher = StringOr(entry, "dispatcher");
    bind.Argument = StringOr(entry, "arg");
    bind.Description = StringOr(entry, "description");
    result.Binds.push_back(std::move(bind));
  }
  return result;
}

THyprlandSubmap ParseHyprlandSubmap(std::string_view json) {
  THyprlandSubmap submap;
  const std::optional<nlohmann::json> reply = ParseShallowJson(json, 0);
  if (!reply || !reply->is_string()) {
    submap.Problem = reply ? "the submap's reply is no name" : "the submap's reply is no JSON";
    return submap;
  }
  submap.Name = reply->get<std::string>();
  if (submap.Name == "default") submap.Name.clear();
  return submap;
}

THyprlandGlobalShortcuts ParseHyprlandGlobalShortcuts(std::string_view json) {
  THyprlandGlobalShortcuts result;
  const std::optional<nlohmann::json> reply = ParseShallowJson(json, DeepestReply);
  if (!reply || !reply->is_array()) {
    result.Problem = reply ? "the global shortcuts' reply holds no list" : "the global shortcuts' reply is no JSON";
    return result;
  }
  for (const nlohmann::json& entry : *reply) {
    if (const std::string* name = JsonStringMember(entry, "name")) {
      result.Shortcuts.emplace_back(*name, StringOr(entry, "description"));
    }
  }
  return result;
}

TOwnerReading ReadHyprlandBinds(const std::vector<THyprlandBind>& binds, const std::string& activeSubmap,
                                const THyprlandGlobalShortcuts& registered, const TKeyCodeMap& keyCodes) {
  TReadingBuilder builder(HyprlandSource, "");
  for (const THyprlandBind& bind : binds) {
    // A submap's binds are grabbed only while it is on.
    if (bind.Submap != activeSubmap && !bind.EverySubmap) continue;
    const std::string written = Written(bind);
    if (bind.Mouse || IsMouseKey(bind.Key)) {
      builder.Note(0, written + ": a mouse button; skipped");
      continue;
    }
    if (bind.CatchAll) {
      builder.Note(0, written + ": a submap's catch-all takes every key; skipped");
      continue;
    }
    const TDeclaredKeys keys = KeysOf(bind, keyCodes);
    if (bind.KeyCode != 0 && keys.VirtualKey == 0) {
      builder.Note(0,
                   written + ": key code " + std::to_string(bind.KeyCode) + " is not on this keyboard's map; skipped");
      continue;
    }
    builder.Add(keys, written, ProgramOf(bind, registered), HyprlandHolder, 0);
  }
  return builder.Take();
}

}  // namespace qv::owners
