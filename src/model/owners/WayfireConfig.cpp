// Wayfire's wayfire.ini, as its configuration library reads it: "#" starts a
// comment wherever it stands ("\#" is one), a backslash at a line's end joins
// the next line, "[section]" then "option = value".
//   [core]
//   plugins = command expo grid
//   close_top_view = <super> KEY_Q | <alt> KEY_F4
//   [command]
//   binding_terminal = <super> KEY_ENTER
//   command_terminal = alacritty
// A key activator is modifiers in angle brackets (<ctrl> <alt> <shift>
// <super>) and a key by its Linux input event name; "|" separates several,
// which may also be mouse buttons (BTN_LEFT), touch gestures or screen
// corners. The bindings of a plugin count only where [core] loads it (its
// plugins option, else Wayfire's default list); Expo's select_workspace_N
// keys act only while Expo shows, and are skipped.

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "model/owners/ConfigKeyNames.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/WaylandParsers.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;

constexpr const char* WayfireHolder = "wayfire";

// Wayfire's plugins when [core] names none (its core.xml).
constexpr const char* DefaultPlugins =
    "alpha animate autostart command cube decoration expo fast-switcher fisheye foreign-toplevel grid gtk-shell "
    "idle invert move oswitch place resize session-lock shortcuts-inhibit switcher vswitch wayfire-shell "
    "window-rules wobbly wrot zoom";

// The prefixes of the command plugin's bindings; each has its command_NAME.
constexpr std::string_view CommandPrefixes[] = {"binding_", "repeatable_binding_", "always_binding_",
                                                "release_binding_"};

struct TEntry {
  std::string Name;
  std::string Value;
  int Line;
};

struct TSection {
  std::string Name;
  int Line;
  std::vector<TEntry> Entries;
};

// The line without its comment, "\#" made "#", blanks at its end dropped.
std::string WithoutComment(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#') {
      if (i == 0 || line[i - 1] != '\\') break;
      text.back() = '#';
      continue;
    }
    text += line[i];
  }
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
  return text;
}

std::vector<TSection> ReadSections(const std::string& text) {
  std::vector<TSection> sections;
  std::vector<std::string> lines = owners::TextLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = WithoutComment(lines[i]);
    const int number = static_cast<int>(i) + 1;
    // A backslash at the end joins the next line, unless it is escaped itself.
    while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
      line.pop_back();
      if (!line.empty() && line.back() == '\\') break;
      line += WithoutComment(lines[++i]);
    }
    const std::string_view trimmed = owners::TrimView(line);
    if (trimmed.empty()) continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      sections.push_back({std::string(owners::TrimView(trimmed.substr(1, trimmed.size() - 2))), number, {}});
      continue;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos || sections.empty()) continue;
    sections.back().Entries.push_back({std::string(owners::TrimView(trimmed.substr(0, equals))),
                                       std::string(owners::TrimView(trimmed.substr(equals + 1))), number});
  }
  return sections;
}

// A plugin as [core] names it: a name, or the path of its library
// ("/usr/lib/wayfire/libexpo.so").
std::string PluginName(std::string_view item) {
  const std::size_t slash = item.rfind('/');
  if (slash != std::string_view::npos) item.remove_prefix(slash + 1);
  if (item.size() > 3 && item.substr(item.size() - 3) == ".so") item.remove_suffix(3);
  if (item.rfind("lib", 0) == 0 && item.size() > 3 && slash != std::string_view::npos) item.remove_prefix(3);
  return std::string(item);
}

std::set<std::string> LoadedPlugins(const std::vector<TSection>& sections) {
  std::string list = DefaultPlugins;
  for (const TSection& section : sections) {
    if (section.Name != "core") continue;
    for (const TEntry& entry : section.Entries) {
      if (entry.Name == "plugins") list = entry.Value;
    }
  }
  std::set<std::string> plugins;
  std::size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && static_cast<unsigned char>(list[at]) <= 32) ++at;
    const std::size_t start = at;
    while (at < list.size() && static_cast<unsigned char>(list[at]) > 32) ++at;
    if (at > start) plugins.insert(PluginName(std::string_view(list).substr(start, at - start)));
  }
  return plugins;
}

// What one part of an activator is.
enum class TPartKind { Key, ModifiersOnly, Button, Other, Disabled, NoBinding };

struct TPart {
  TPartKind Kind = TPartKind::NoBinding;
  TDeclaredKeys Keys;
  std::string Written;
  std::string BadModifier;  // a bracketed word that is no modifier
};

TPart ReadPart(std::string_view text) {
  TPart part;
  part.Written = std::string(owners::TrimView(text));
  std::vector<std::string> modifiers;
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) <= 32) {
      ++at;
    } else if (c == '<') {
      const std::size_t close = text.find('>', at);
      if (close == std::string_view::npos) return part;
      modifiers.emplace_back(text.substr(at + 1, close - at - 1));
      at = close + 1;
    } else {
      const std::size_t start = at;
      while (at < text.size() && static_cast<unsigned char>(text[at]) > 32 && text[at] != '<') ++at;
      words.emplace_back(text.substr(start, at - start));
    }
  }
  if (modifiers.empty() && words.size() == 1 && (words[0] == "none" || words[0] == "disabled")) {
    part.Kind = TPartKind::Disabled;
    return part;
  }
  if (!words.empty() &&
      (words[0] == "hotspot" || words[0].rfind("edge-swipe", 0) == 0 || words[0] == "pinch" || words[0] == "swipe")) {
    part.Kind = TPartKind::Other;
    return part;
  }
  if (words.size() > 1) return part;
  for (const std::string& modifier : modifiers) {
    if (modifier == "ctrl") {
      part.Keys.Modifiers.Include(mkCtrl);
    } else if (modifier == "alt") {
      part.Keys.Modifiers.Include(mkAlt);
    } else if (modifier == "shift") {
      part.Keys.Modifiers.Include(mkShift);
    } else if (modifier == "super") {
      part.Keys.Modifiers.Include(mkWin);
    } else if (part.BadModifier.empty()) {
      part.BadModifier = modifier;
    }
  }
  if (words.empty()) {
    if (!modifiers.empty()) part.Kind = TPartKind::ModifiersOnly;
    return part;
  }
  if (words[0].rfind("KEY_", 0) == 0) {
    part.Kind = TPartKind::Key;
    part.Keys.VirtualKey = EvdevKeyNameToVirtualKey(words[0]);
  } else if (words[0].rfind("BTN_", 0) == 0) {
    part.Kind = TPartKind::Button;
  }
  return part;
}

// The activator's parts; empty when the value is no activator at all (a
// number, a command, a name).
std::vector<TPart> ReadActivator(const std::string& value) {
  std::vector<TPart> parts;
  for (const std::string& text : owners::SplitTrimmed(value, '|')) {
    TPart part = ReadPart(text);
    if (part.Kind == TPartKind::NoBinding) return {};
    parts.push_back(std::move(part));
  }
  return parts;
}

void AddActivator(const std::vector<TPart>& parts, const std::string& program, int line,
                  owners::TReadingBuilder& builder) {
  for (const TPart& part : parts) {
    switch (part.Kind) {
      case TPartKind::Key:
        if (!part.BadModifier.empty()) {
          builder.Note(line, part.Written + ": \"<" + part.BadModifier + ">\" is no modifier; skipped");
        } else {
          builder.Add(part.Keys, part.Written, program, WayfireHolder, line);
        }
        break;
      case TPartKind::ModifiersOnly: builder.Note(line, part.Written + ": a modifier alone; skipped"); break;
      case TPartKind::Button: builder.Note(line, part.Written + ": a mouse button; skipped"); break;
      case TPartKind::Other: builder.Note(line, part.Written + ": a touch gesture or screen corner; skipped"); break;
      case TPartKind::Disabled:
      case TPartKind::NoBinding: break;
    }
  }
}

bool HasBinding(const std::vector<TPart>& parts) {
  return std::any_of(parts.begin(), parts.end(), [](const TPart& part) { return part.Kind != TPartKind::Disabled; });
}

void ReadCommandSection(const TSection& section, owners::TReadingBuilder& builder) {
  for (const TEntry& entry : section.Entries) {
    for (const std::string_view prefix : CommandPrefixes) {
      if (entry.Name.rfind(prefix, 0) != 0) continue;
      const std::string command = "command_" + entry.Name.substr(prefix.size());
      std::string program;
      for (const TEntry& other : section.Entries) {
        if (other.Name == command) program = owners::CommandText(other.Value);
      }
      if (program.empty()) {
        builder.Note(entry.Line, entry.Name + ": no " + command + "; skipped");
        break;
      }
      AddActivator(ReadActivator(entry.Value), program, entry.Line, builder);
      break;
    }
  }
}

}  // namespace

TOwnerReading ParseWayfireConfig(const std::string& text, const std::string& file, const TKeyCodeMap&) {
  owners::TReadingBuilder builder(WayfireSource, file);
  const std::vector<TSection> sections = ReadSections(text);
  const std::set<std::string> plugins = LoadedPlugins(sections);
  for (const TSection& section : sections) {
    const bool loaded = section.Name == "core" || plugins.count(section.Name) > 0;
    if (section.Name == "command") {
      if (loaded) {
        ReadCommandSection(section, builder);
      } else {
        builder.Note(section.Line, "[command]: the plugin is not loaded; its bindings are skipped");
      }
      continue;
    }
    bool noted = false;
    for (const TEntry& entry : section.Entries) {
      const std::vector<TPart> parts = ReadActivator(entry.Value);
      if (parts.empty() || !HasBinding(parts)) continue;
      if (!loaded) {
        if (!noted)
          builder.Note(section.Line, "[" + section.Name + "]: the plugin is not loaded; its bindings are skipped");
        noted = true;
        continue;
      }
      if (section.Name == "expo" && entry.Name.rfind("select_workspace_", 0) == 0) {
        builder.Note(entry.Line, entry.Name + ": only while Expo shows; skipped");
        continue;
      }
      AddActivator(parts, section.Name + " " + entry.Name, entry.Line, builder);
    }
  }
  return builder.Take();
}

}  // namespace qv
