// PowerToys' settings. A module's settings.json holds its shortcuts among its
// properties, as PowerToys' settings library writes them:
//   {"properties": {"ActivationShortcut": {"win": true, "ctrl": false, "alt": false,
//                                          "shift": true, "code": 67, "key": "C"}}, ...}
//   {"properties": {"hotkey": {"value": {"win": true, "ctrl": true, ..., "code": 84}}}, ...}
// The general settings.json turns modules on and off ({"enabled": {"ColorPicker":
// true, ...}}). Keyboard Manager's settings name its active configuration
// ({"properties": {"activeConfiguration": {"value": "default"}}}), a file
// beside them of remappings, keys as virtual-key codes joined by ";":
//   {"remapKeys": {"inProcess": [{"originalKeys": "20", "newRemapKeys": "162"}]},
//    "remapShortcuts": {"global": [{"originalKeys": "17;18;75", "newRemapKeys": "17;67"}],
//                       "appSpecific": [{"originalKeys": "17;69", "unicodeText": "x",
//                                        "targetApp": "notepad.exe"}]}}
// Which modules exist, their property names and defaults come from PowerToys'
// sources (Settings.UI.Library, keyboardmanager).

#include "model/owners/PowerToysSettings.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include <nlohmann/json.hpp>

#include "model/gfKeyboard.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/OwnerSources.h"
#include "platform/FileSystem.h"
#include "support/TextEncoding.h"

namespace qv {

namespace {

using Json = nlohmann::json;
using owners::TDeclaredKeys;

// The reading's source name, the holder named for every binding, and the Keyboard Manager's name.
// The last serves three uses: its key in the general settings' "enabled", its settings folder, and
// the prefix of remapping descriptions.
constexpr const char* SourceName = "PowerToys";
constexpr const char* Holder = "PowerToys.exe";
constexpr const char* KeyboardManager = "Keyboard Manager";
// Settings files are small; a larger one is no settings file.
constexpr std::size_t MaxSettingsText = std::size_t{4} << 20;

// One row of the module table. Module is both the settings folder and the key under the general
// settings' "enabled". Property is the key under the module's "properties". What is the
// description given to the binding.
struct TModuleShortcut {
  const char* Module;
  bool EnabledByDefault;
  const char* Property;
  const char* What;
  // The default shortcut; key code 0 for none.
  bool Win, Ctrl, Alt, Shift;
  int Code;
  // A property ({"value": true}) that must be on for the shortcut to be
  // taken, and whether it is on by default; none when it is always taken.
  const char* Switch = nullptr;
  bool SwitchByDefault = false;
};

// Several rows may share a module (FancyZones has three). PowerToysModuleEnabled takes
// EnabledByDefault from the last matching row, so rows of one module must agree on it. A row whose
// Code is 0 gives a binding only when the file writes a nonzero code.
constexpr TModuleShortcut ModuleShortcuts[] = {
    {"PowerToys Run", false, "open_powerlauncher", "PowerToys Run: open", false, false, true, false, 0x20},
    {"FancyZones", true, "fancyzones_editor_hotkey", "FancyZones: open the layout editor", true, false, false, true,
     0xC0},
    {"FancyZones", true, "fancyzones_nextTab_hotkey", "FancyZones: switch to the next window in the zone", true, false,
     false, false, 0x22, "fancyzones_windowSwitching", true},
    {"FancyZones", true, "fancyzones_prevTab_hotkey", "FancyZones: switch to the previous window in the zone", true,
     false, false, false, 0x21, "fancyzones_windowSwitching", true},
    {"ColorPicker", true, "ActivationShortcut", "Color Picker: open", true, false, false, true, 0x43},
    {"Shortcut Guide", false, "open_shortcutguide", "Shortcut Guide: open", true, false, false, true, 0xBF},
    {"AlwaysOnTop", true, "hotkey", "Always On Top: pin the active window", true, true, false, false, 0x54},
    {"Measure Tool", true, "ActivationShortcut", "Screen Ruler: open", true, false, false, true, 0x4D},
    {"TextExtractor", false, "ActivationShortcut", "Text Extractor: open", true, false, false, true, 0x54},
    {"Peek", true, "ActivationShortcut", "Peek: preview the selected file", false, true, false, false, 0x20},
    {"MouseHighlighter", true, "activation_shortcut", "Mouse Highlighter: turn on or off", true, false, false, true,
     0x48},
    {"MouseJump", false, "activation_shortcut", "Mouse Jump: open", true, false, false, true, 0x44},
    {"MousePointerCrosshairs", false, "activation_shortcut", "Mouse Pointer Crosshairs: turn on or off", true, false,
     true, false, 0x50},
    {"MousePointerCrosshairs", false, "gliding_cursor_activation_shortcut", "Mouse Pointer Crosshairs: gliding cursor",
     false, false, false, false, 0},
    {"CropAndLock", false, "reparent-hotkey", "Crop And Lock: crop into a window of its own", true, true, false, true,
     0x52},
    {"CropAndLock", false, "thumbnail-hotkey", "Crop And Lock: crop into a thumbnail", true, true, false, true, 0x54},
    {"Workspaces", false, "hotkey", "Workspaces: open the editor", true, true, false, false, 0xC0},
    {"AdvancedPaste", false, "advanced-paste-ui-hotkey", "Advanced Paste: open", true, false, false, true, 0x56},
    {"AdvancedPaste", false, "paste-as-plain-hotkey", "Advanced Paste: paste as plain text", true, true, true, false,
     0x56},
    {"AdvancedPaste", false, "paste-as-markdown-hotkey", "Advanced Paste: paste as Markdown", false, false, false,
     false, 0},
    {"AdvancedPaste", false, "paste-as-json-hotkey", "Advanced Paste: paste as JSON", false, false, false, false, 0},
};

// Keyboard Manager, off by default, is read from its own configuration.
constexpr bool KeyboardManagerByDefault = false;

// Virtual-key codes of the modifiers in Keyboard Manager's shortcuts; 0x104
// is its code for either Win key.
constexpr int WinBoth = 0x104;

// The settings as JSON, no deeper than settings go, so that a hostile nesting
// costs neither stack nor memory; nothing when it is no JSON object.
std::optional<Json> ParseSettings(const std::string& text) {
  // With exceptions off, malformed text comes back as a discarded value instead of throwing. The
  // callback rejects any value nested deeper than this level.
  constexpr int deepest = 8;
  Json value = Json::parse(
      text.begin(), text.end(), [](int depth, Json::parse_event_t, Json&) { return depth <= deepest; }, false);
  // A top-level array, string or number is refused as well as broken text. Callers can therefore
  // assume an object and look members up directly.
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

// Null-tolerant on both the object and a non-object value, so lookups chain as Member(Member(...),
// ...) with a single null check at the end.
const Json* Member(const Json* object, const char* name) {
  if (object == nullptr || !object->is_object()) return nullptr;
  const auto found = object->find(name);
  return found == object->end() ? nullptr : &*found;
}

// A value as the settings write it, bare or inside {"value": ...}.
const Json* Value(const Json* property) {
  // A null property passes through as null. A property without a "value" member is returned
  // itself, so both written forms read alike.
  const Json* inner = Member(property, "value");
  return inner != nullptr ? inner : property;
}

// Only a real JSON true counts. A missing flag, or one written as 1 or "true", leaves the modifier
// off.
bool Flag(const Json* object, const char* name) {
  const Json* flag = Member(object, name);
  return flag != nullptr && flag->is_boolean() && flag->get<bool>();
}

void AddModifier(TDeclaredKeys& keys, bool on, TModKey modifier) {
  if (on) keys.Modifiers.Include(modifier);
}

// --- Keyboard Manager --------------------------------------------------------

// "17;18;65": the codes, or nothing where a part is no number.
std::optional<std::vector<int>> KeyCodes(const std::string& text) {
  // Each part must be one to five digits, so std::stoi never sees a sign, a letter or a number
  // beyond int's range. For example, "17;x" gives nothing, while "17;67" gives {17, 67}.
  std::vector<int> codes;
  for (const std::string& part : owners::SplitTrimmed(text, ';')) {
    if (part.empty() || part.size() > 5 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    codes.push_back(std::stoi(part));
  }
  return codes;
}

// The generic, left and right codes of each modifier, and Keyboard Manager's WinBoth, all map to
// the same modifier. Any other code is an ordinary key.
std::optional<TModKey> ModifierOf(int code) {
  switch (code) {
    case 0x5B:
    case 0x5C:
    case WinBoth: return mkWin;
    case 0x11:
    case 0xA2:
    case 0xA3: return mkCtrl;
    case 0x12:
    case 0xA4:
    case 0xA5: return mkAlt;
    case 0x10:
    case 0xA0:
    case 0xA1: return mkShift;
    default: return std::nullopt;
  }
}

// "Ctrl+V", "Win".
std::string KeysText(const std::vector<int>& codes) {
  // Codes are named in the order written, not sorted. For example, {17, 67} becomes
  // ModKeyNames[mkCtrl] + "+" + KeyCodeToName(67).
  std::string text;
  for (const int code : codes) {
    const std::optional<TModKey> modifier = ModifierOf(code);
    text += (text.empty() ? "" : "+") + (modifier ? std::string(ModKeyNames[*modifier]) : KeyCodeToName(code));
  }
  return text;
}

// What a remapping does instead, in words.
std::string RemapText(const Json& entry) {
  const auto text = [&](const char* name) {
    const Json* value = Member(&entry, name);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
  };
  const std::string prefix = std::string(KeyboardManager) + ": ";
  // The first match wins: target keys, then typed text, then a program, then a URI. A newRemapKeys
  // that is not a code list falls through to the later members instead of failing.
  if (const std::optional<std::vector<int>> keys = KeyCodes(text("newRemapKeys")); keys && !keys->empty()) {
    return prefix + "remapped to " + KeysText(*keys);
  }
  if (!text("unicodeText").empty()) return prefix + "types \"" + text("unicodeText") + "\"";
  if (!text("runProgramFilePath").empty()) return prefix + "runs " + text("runProgramFilePath");
  if (!text("openUri").empty()) return prefix + "opens " + text("openUri");
  return prefix + "remapped";
}

// The entry is turned into one declared key plus modifiers. singleKey marks the inProcess key
// lists. Every skip leaves a note naming the list (where), and nothing is added for that entry.
void AddRemapping(const Json& entry, bool singleKey, const std::string& where, owners::TReadingBuilder& builder) {
  const Json* original = Member(&entry, "originalKeys");
  if (original == nullptr || !original->is_string()) {
    builder.Note(0, where + ": a remapping without its keys; skipped");
    return;
  }
  const std::string written = original->get<std::string>();
  const std::optional<std::vector<int>> codes = KeyCodes(written);
  if (!codes || codes->empty()) {
    builder.Note(0, where + ": \"" + written + "\" are no key codes; skipped");
    return;
  }
  // A chord's second key may be written as a string or as an integer. An empty string, "0" or 0
  // mean no second key, and such an entry is read as a plain shortcut.
  if (const Json* second = Member(&entry, "secondKeyOfChord");
      second != nullptr &&
      ((second->is_string() && !second->get<std::string>().empty() && second->get<std::string>() != "0") ||
       (second->is_number_integer() && second->get<long long>() != 0))) {
    builder.Note(
        0, where + ": " + KeysText(*codes) + ": a chord of two shortcuts, which the probe does not test; skipped");
    return;
  }
  TDeclaredKeys keys;
  int actions = 0;
  // For a shortcut, modifier codes are gathered and exactly one other code must remain. For
  // example, "17;18;75" gives Ctrl+Alt with key 75, while "17;18" has no key and is skipped. For a
  // single key, even a modifier code such as 162 is the key itself.
  for (const int code : *codes) {
    if (const std::optional<TModKey> modifier = ModifierOf(code); modifier && !singleKey) {
      keys.Modifiers.Include(*modifier);
    } else {
      keys.VirtualKey = code;
      ++actions;
    }
  }
  if (actions != 1) {
    builder.Note(0, where + ": " + KeysText(*codes) + ": not one key with its modifiers; skipped");
    return;
  }
  // A key remapped alone is remapped with whatever modifiers are held.
  keys.AnyModifier = singleKey;
  const Json* app = Member(&entry, "targetApp");
  // The condition is set on every entry, empty where there is no targetApp. The builder is shared
  // by all entries of the file, so a program named for an earlier appSpecific entry must not stay
  // on a later global one.
  builder.SetCondition(app != nullptr && app->is_string() && !app->get<std::string>().empty()
                           ? "only in " + app->get<std::string>()
                           : "");
  builder.Add(keys, KeysText(*codes), RemapText(entry), Holder, 0);
}

}  // namespace

// Each module once, in the order of its first row. Keyboard Manager has no row here; Read checks
// it separately.
std::vector<std::string> PowerToysModules() {
  std::vector<std::string> modules;
  for (const TModuleShortcut& shortcut : ModuleShortcuts) {
    if (std::find(modules.begin(), modules.end(), shortcut.Module) == modules.end()) modules.push_back(shortcut.Module);
  }
  return modules;
}

bool PowerToysModuleEnabled(const std::string& generalSettings, const std::string& module) {
  // A module named in no row, other than Keyboard Manager, defaults to off.
  bool byDefault = module == KeyboardManager ? KeyboardManagerByDefault : false;
  for (const TModuleShortcut& shortcut : ModuleShortcuts) {
    if (module == shortcut.Module) byDefault = shortcut.EnabledByDefault;
  }
  const std::optional<Json> settings = ParseSettings(generalSettings);
  const Json* enabled = settings ? Member(Member(&*settings, "enabled"), module.c_str()) : nullptr;
  // Only a boolean overrides the default. For example, {"enabled": {"ColorPicker": false}} turns
  // Color Picker off, while "ColorPicker": "no", or general settings that do not parse, leave it
  // on by default.
  return enabled != nullptr && enabled->is_boolean() ? enabled->get<bool>() : byDefault;
}

TOwnerReading ReadPowerToysModuleSettings(const std::string& module, const std::optional<std::string>& text,
                                          const std::string& file) {
  owners::TReadingBuilder builder(SourceName, file);
  // The hooked flag is set for every reading from this source, module settings and remappings
  // alike.
  builder.SetHooked(true);
  std::optional<Json> settings;
  // No text means no file, and every row then takes its default. Text that is not a JSON object
  // stops the reading with a note and no defaults.
  if (text) {
    settings = ParseSettings(*text);
    if (!settings) {
      builder.Note(0, "not read, it holds no settings (no JSON object)");
      return builder.Take();
    }
  }
  const Json* properties = settings ? Member(&*settings, "properties") : nullptr;
  for (const TModuleShortcut& shortcut : ModuleShortcuts) {
    if (module != shortcut.Module) continue;
    if (shortcut.Switch != nullptr) {
      // For example, "fancyzones_windowSwitching": {"value": false} drops both FancyZones tab
      // rows. A missing or non-boolean switch uses SwitchByDefault.
      const Json* on = Value(Member(properties, shortcut.Switch));
      if (!(on != nullptr && on->is_boolean() ? on->get<bool>() : shortcut.SwitchByDefault)) continue;
    }
    // The file is set again for each row because a row read from its default clears it. Only
    // defaults are shown without a file.
    builder.SetFile(file);
    TDeclaredKeys keys;
    std::string what = shortcut.What;
    const Json* written = Value(Member(properties, shortcut.Property));
    if (written != nullptr) {
      // Once a property is written, its code decides alone. A written code 0 gives no binding and
      // does not fall back to the default. A code outside 0..0xFFFF, or one that is not an
      // integer, is noted and skipped.
      const Json* code = Member(written, "code");
      if (code == nullptr || !code->is_number_integer() || code->get<long long>() < 0 ||
          code->get<long long>() > 0xFFFF) {
        builder.Note(0, std::string(shortcut.Property) + ": no shortcut as PowerToys writes one; skipped");
        continue;
      }
      keys.VirtualKey = static_cast<int>(code->get<long long>());
      AddModifier(keys, Flag(written, "win"), mkWin);
      AddModifier(keys, Flag(written, "ctrl"), mkCtrl);
      AddModifier(keys, Flag(written, "alt"), mkAlt);
      AddModifier(keys, Flag(written, "shift"), mkShift);
    } else {
      // Not written down: the module takes its default.
      keys.VirtualKey = shortcut.Code;
      AddModifier(keys, shortcut.Win, mkWin);
      AddModifier(keys, shortcut.Ctrl, mkCtrl);
      AddModifier(keys, shortcut.Alt, mkAlt);
      AddModifier(keys, shortcut.Shift, mkShift);
      what += " (PowerToys' default)";
      builder.SetFile("");
    }
    // Key code 0: no shortcut is set.
    if (keys.VirtualKey != 0) builder.Add(keys, shortcut.Property, what, Holder, 0);
  }
  return builder.Take();
}

std::string KeyboardManagerConfigurationFile(const std::string& moduleSettings) {
  const std::optional<Json> settings = ParseSettings(moduleSettings);
  // A missing or non-string activeConfiguration, or settings that do not parse (such as the empty
  // text Read passes for a missing file), gives "default.json".
  const Json* active = settings ? Value(Member(Member(&*settings, "properties"), "activeConfiguration")) : nullptr;
  const std::string name = active != nullptr && active->is_string() ? active->get<std::string>() : "default";
  // The name is refused if it is ".", "..", or holds separators, a drive colon, wildcard or quote
  // characters, or control characters. This keeps the result a single file name that Read joins to
  // the Keyboard Manager folder. An empty result is reported there.
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of("\\/:*?\"<>|") == std::string::npos &&
                     std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
  return plain ? name + ".json" : std::string();
}

TOwnerReading ReadKeyboardManagerConfiguration(const std::string& text, const std::string& file) {
  owners::TReadingBuilder builder(SourceName, file);
  builder.SetHooked(true);
  const std::optional<Json> configuration = ParseSettings(text);
  if (!configuration) {
    builder.Note(0, "not read, it holds no remappings (no JSON object)");
    return builder.Take();
  }
  // The key groups are read only from their "inProcess" lists, and each code there counts as one
  // key. Where reads, for example, "remapKeys.inProcess".
  for (const char* group : {"remapKeys", "remapKeysToText"}) {
    const Json* list = Member(Member(&*configuration, group), "inProcess");
    if (list == nullptr || !list->is_array()) continue;
    for (const Json& entry : *list) AddRemapping(entry, true, std::string(group) + ".inProcess", builder);
  }
  // The shortcut groups are read from both "global" and "appSpecific". Any other member of the
  // configuration is ignored.
  for (const char* group : {"remapShortcuts", "remapShortcutsToText"}) {
    for (const char* scope : {"global", "appSpecific"}) {
      const Json* list = Member(Member(&*configuration, group), scope);
      if (list == nullptr || !list->is_array()) continue;
      for (const Json& entry : *list) AddRemapping(entry, false, std::string(group) + "." + scope, builder);
    }
  }
  return builder.Take();
}

namespace {

// The text of a settings file; nothing where there is none, a note where it
// cannot be read.
std::optional<std::string> ReadSettingsFile(const std::string& path, TOwnerReading& reading) {
  // A missing file gives nothing and no note. A file that exists but fails to read, or is larger
  // than MaxSettingsText, gives a note on the combined reading.
  platform::IFileSystem& files = platform::FileSystem();
  if (!files.FileExists(path)) return std::nullopt;
  std::string bytes;
  if (const std::uint32_t error = files.ReadFile(path, bytes, MaxSettingsText); error != 0) {
    reading.Notes.push_back(path + ": not read: " + platform::ReadFileErrorText(error));
    return std::nullopt;
  }
  return DecodeTextFile(bytes);
}

// Only the bindings and notes are moved over. The part reading's Found and any other fields are
// dropped, and the caller sets Found itself.
void Append(TOwnerReading& all, TOwnerReading reading) {
  std::move(reading.Bindings.begin(), reading.Bindings.end(), std::back_inserter(all.Bindings));
  std::move(reading.Notes.begin(), reading.Notes.end(), std::back_inserter(all.Notes));
}

class TPowerToysSource final : public IOwnerSource {
 public:
  explicit TPowerToysSource(std::string folder) : FFolder(std::move(folder)) {}

  std::string Name() const override { return SourceName; }

  // Order matters: the general settings decide Found and which module files are opened. Each
  // enabled module is read, with a missing module file still giving its defaults, and Keyboard
  // Manager comes last.
  TOwnerReading Read() override {
    TOwnerReading all;
    // PowerToys writes its general settings when it first runs; without them
    // it is not installed for this user.
    const std::optional<std::string> general =
        FFolder.empty() ? std::nullopt : ReadSettingsFile(FFolder + "settings.json", all);
    if (!general) return all;
    all.Found = true;
    // The folder's own separator, a backslash on Windows.
    const std::string separator(1, FFolder.back() == '/' ? '/' : '\\');
    for (const std::string& module : PowerToysModules()) {
      if (!PowerToysModuleEnabled(*general, module)) continue;
      const std::string file = FFolder + module + separator + "settings.json";
      Append(all, ReadPowerToysModuleSettings(module, ReadSettingsFile(file, all), file));
    }
    if (PowerToysModuleEnabled(*general, KeyboardManager)) {
      const std::string folder = FFolder + KeyboardManager + separator;
      // Missing Keyboard Manager settings leave "default.json". A configuration file that does not
      // exist yields no remappings and no note, since ReadSettingsFile is silent on missing files.
      const std::string name =
          KeyboardManagerConfigurationFile(ReadSettingsFile(folder + "settings.json", all).value_or(""));
      if (name.empty()) {
        all.Notes.push_back(folder + "settings.json: names no configuration file; its remappings are not read");
      } else if (const std::optional<std::string> text = ReadSettingsFile(folder + name, all)) {
        Append(all, ReadKeyboardManagerConfiguration(*text, folder + name));
      }
    }
    return all;
  }

 private:
  // The settings folder, expected to end in a separator, since file names are appended to it
  // directly.
  std::string FFolder;
};

}  // namespace

// The caller owns the source. The folder is kept as given and read only when Read is called.
std::unique_ptr<IOwnerSource> CreatePowerToysSource(std::string folder) {
  return std::make_unique<TPowerToysSource>(std::move(folder));
}

}  // namespace qv
